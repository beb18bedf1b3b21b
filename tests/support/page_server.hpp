#pragma once
// A loopback HTTP server for pages shown in the webview shell under test. Pages
// report back with fetch("/report/" + text); the test waits for those lines.
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::test {

class PageServer {
  public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // "http://127.0.0.1:<port>"
    const std::string& origin() const { return origin_; }
    void write_page(const std::string& name, const std::string& html) const;

    // The first report starting with `prefix` (reports before it are kept);
    // empty after `timeout`.
    std::optional<std::string> wait_report(
        const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Every report seen so far, including ones already waited for.
    std::vector<std::string> reports();

  private:
    const ScratchDir scratch_{"pages"};
    const std::filesystem::path dir_ = scratch_.path();
    std::unique_ptr<ChildProcess> process_;
    std::string origin_;
    std::mutex mutex_;
    std::deque<std::string> unclaimed_;
    std::vector<std::string> all_;
};

// The page prelude: `report(text)` sends one line back to the page's own server.
// Reports go one after another, so the server sees them in the order the page made
// them (parallel fetches may arrive in any order, and tests reason about the order).
inline constexpr const char* report_script =
    "<script>var reported=Promise.resolve();function report(t){"
    "reported=reported.then(()=>fetch('/report/'+encodeURIComponent(t))).catch(()=>{});}"
    "</script>";

}  // namespace pellora::test
