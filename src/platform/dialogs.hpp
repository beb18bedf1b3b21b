#pragma once
#include <string>

namespace pellora::platform {

// A modal-less yes/no question with the information icon, no owner window.
// Blocks the calling thread until answered; true only for Yes.
bool ask_yes_no(const std::string& title, const std::string& text);

}  // namespace pellora::platform
