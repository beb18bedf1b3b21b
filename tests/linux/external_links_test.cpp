// open_external hands only http(s) URLs to the desktop's default browser. The
// test installs its own "browser": a handler for x-scheme-handler/http(s) in a
// private XDG tree that records the argument it was started with.
#include "app/external_links.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/page_commands.hpp"
#include "platform/open_url.hpp"
#include "support/fake_shell.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "support/test_browser.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace pellora::app {
namespace {

using test::read_file;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Set up before anything asks GIO for its directories, which it caches.
struct TestBrowser {
    const test::ScratchDir root{"browser"};
    const fs::path opened = test::install_test_browser(root / "data", root / "config");

    TestBrowser() {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
    }
    std::string wait_for_lines(std::size_t count) const {
        return test::wait_for_lines(opened, count);
    }
};

TestBrowser browser;

TEST(BrowserUrl, OnlyExactLowerCaseHttpPrefixes) {
    const struct {
        const char* url;
        bool browser;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1#x", true},
        {"https://", true},
        {"http:/", false},
        {"https:", false},
        {"HTTPS://example.com", false},
        {"Http://example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"/relative/path", false},
        {"", false},
        {" https://example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_browser_url(c.url), c.browser) << c.url;
}

TEST(OpenExternal, IgnoresOtherSchemesAndOpensHttpsWithPathAndQuery) {
    // The app's own command, opening through the platform's browser.
    const CommandTable commands(page_commands({{}, platform::open_in_browser, {}, nullptr}));
    test::FakeShell shell;
    const auto open_external = [&](const std::string& url) {
        std::optional<desktop::CommandOutcome> answer;
        commands.dispatch(shell, {"open_external", {{"url", url}}, "main", "http://localhost:3000"},
                          desktop::Reply([&](desktop::CommandOutcome out) { answer = out; }));
        return answer.value();
    };
    for (const char* ignored :
         {"ftp://example.com/file", "file:///etc/hostname", "HTTPS://example.com/", ""}) {
        const auto outcome = open_external(ignored);
        EXPECT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->is_null());
    }
    // Characters a shell would act on reach the browser as one plain argument.
    const std::string url = "https://example.com/a%20b/c?q=1&r=$(id);'x'";
    const auto outcome = open_external(url);
    EXPECT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->is_null());
    EXPECT_EQ(browser.wait_for_lines(1), url + "\n");
    // Anything launched for the ignored URLs would have shown up by now too.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(read_file(browser.opened), url + "\n");
}

}  // namespace
}  // namespace pellora::app
