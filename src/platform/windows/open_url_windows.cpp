#include <windows.h>

#include <shellapi.h>

#include <string_view>

#include "platform/open_url.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

void open_in_browser(const std::string& url) {
    // ShellExecuteW runs whatever it is given; only web links ever reach it.
    const std::string_view text(url);
    if (!text.starts_with("http://") && !text.starts_with("https://")) return;
    if (text.find('\0') != std::string_view::npos) return;
    const auto wide = windows::to_wide(url);
    if (!wide) return;
    ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace pellora::platform
