#include "platform/entry.hpp"

namespace pellora::platform {

std::optional<std::string> run_shell(const std::vector<std::string>&) {
    return std::string("the webview shell is not part of this build yet");
}

}  // namespace pellora::platform
