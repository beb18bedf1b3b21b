#pragma once
// The system's own message boxes: the update's question and its failure.
#include <string>

namespace pellora::platform {

// A modal-less yes/no question with the information icon, no owner window.
// Blocks the calling thread until answered; true only for Yes.
bool ask_yes_no(const std::string& title, const std::string& text);

// A modal-less message with the error icon and an OK button, no owner window.
// Blocks the calling thread until it is dismissed.
void show_error(const std::string& title, const std::string& text);

}  // namespace pellora::platform
