#include "platform/dialogs.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

bool ask_yes_no(const std::string& title, const std::string& text) {
    // Text that is not UTF-8 cannot be shown faithfully; it still gets asked.
    const std::wstring wide_title = windows::to_wide(title).value_or(L"Pellora");
    const std::wstring wide_text = windows::to_wide(text).value_or(std::wstring());
    return MessageBoxW(nullptr, wide_text.c_str(), wide_title.c_str(),
                       MB_YESNO | MB_ICONINFORMATION) == IDYES;
}

void show_error(const std::string& title, const std::string& text) {
    const std::wstring wide_title = windows::to_wide(title).value_or(L"Pellora");
    const std::wstring wide_text = windows::to_wide(text).value_or(std::wstring());
    MessageBoxW(nullptr, wide_text.c_str(), wide_title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace pellora::platform
