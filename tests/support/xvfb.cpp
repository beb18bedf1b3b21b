#include "support/xvfb.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pellora::test {

Xvfb::Xvfb(const std::string& screen, bool record)
    : XServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               record ? "+extension" : "-extension", "RECORD"}) {
    ::setenv("DISPLAY", display().c_str(), 1);
}

Xvfb& shared_xvfb() {
    static Xvfb server;
    return server;
}

std::string display_without_server() {
    for (int number = 300 + static_cast<int>(::getpid() % 5000);; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + n)) {
            return ":" + n;
        }
    }
}

}  // namespace pellora::test
