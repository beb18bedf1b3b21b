#include "support/file_server.hpp"

#include <stdexcept>

namespace pellora::test {

using namespace std::chrono_literals;

FileServer::FileServer(const std::filesystem::path& root)
    : process_({"/usr/bin/env", "python3", PELLORA_SOURCE_DIR "/tests/support/http_fixture.py",
                root.string()}) {
    const auto line = process_.read_line(20s);
    if (!line || !line->starts_with("port ")) {
        throw std::runtime_error("the file server did not start: " + line.value_or("(nothing)"));
    }
    origin_ = "http://127.0.0.1:" + line->substr(5);
}

std::vector<std::string> FileServer::requests() {
    std::vector<std::string> seen;
    for (auto& line : process_.drain_lines(300ms)) {
        if (line.starts_with("GET ")) seen.push_back(line.substr(4));
    }
    return seen;
}

std::optional<std::string> FileServer::next_line(std::chrono::milliseconds timeout) {
    return process_.read_line(timeout);
}

}  // namespace pellora::test
