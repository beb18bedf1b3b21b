#pragma once
// The loopback file server of the download tests (tests/support/http_fixture.py),
// serving one folder's files; see that script for its routes. Set-up failures throw.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace pellora::test {

class FileServer {
  public:
    explicit FileServer(const std::filesystem::path& root);

    // "http://127.0.0.1:<port>"
    const std::string& origin() const { return origin_; }
    // Paths of the GET requests seen since the last call.
    std::vector<std::string> requests();
    // The server's next report line ("GET <path>", "closed <path>", ...).
    std::optional<std::string> next_line(std::chrono::milliseconds timeout);

  private:
    ChildProcess process_;
    std::string origin_;
};

}  // namespace pellora::test
