#pragma once
// A default browser for http and https that only writes down each address it
// is given, for the tests of what goes to the desktop's browser.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/files.hpp"

namespace pellora::test {

// Registers the browser in the XDG folders `data` and `config` (which the
// caller points the desktop at); returns the file it writes the addresses to.
inline std::filesystem::path install_test_browser(const std::filesystem::path& data,
                                                  const std::filesystem::path& config) {
    const auto opened = data / "opened.txt";
    const auto script = data / "browser.sh";
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::ofstream(data / "applications" / "pellora-test-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test browser\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(config / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=pellora-test-browser.desktop\n"
           "x-scheme-handler/https=pellora-test-browser.desktop\n";
    return opened;
}

// What `file` holds once it has `count` lines, or after 20 s.
inline std::string wait_for_lines(const std::filesystem::path& file, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = read_file(file);
        if (static_cast<std::size_t>(std::ranges::count(text, '\n')) >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
}

}  // namespace pellora::test
