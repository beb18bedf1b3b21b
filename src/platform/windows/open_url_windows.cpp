#include "platform/open_url.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

void open_in_browser(const std::string& url) {
    const auto wide = windows::to_wide(url);
    if (!wide || wide->empty()) return;
    // The URL is the file to open, never parameters; the default handler runs it.
    win32::ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, win32::sw_shownormal);
}

}  // namespace pellora::platform
