// The link script in the real shell: links and popups to other sites go to the
// desktop's default browser (a test handler that records its argument), and
// the shell's window stays on its page.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/external_links.hpp"
#include "app/page_commands.hpp"
#include "functional/webview_harness.hpp"
#include "platform/open_url.hpp"
#include "support/files.hpp"
#include "support/page_server.hpp"
#include "support/test_browser.hpp"

namespace pellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct OpenCalls {
    std::mutex mutex;
    std::vector<std::string> urls;
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return urls;
    }
};

TEST(ExternalLinks, LinksAndPopupsToOtherSitesGoToTheBrowser) {
    prepare_webview_environment();
    const fs::path opened =
        install_test_browser(std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CONFIG_HOME"));
    PageServer site;
    PageServer other;
    const std::string away = other.origin() + "/elsewhere?x=1";
    // The page's own window.open stands in for the engine's, so its calls can be seen.
    site.write_page("main.html", std::string("<!doctype html><body>") + report_script +
                                     "<a id='ext' href='" + away +
                                     "'><img id='img' width='40' height='40' src='data:image/"
                                     "gif;base64,R0lGODlhAQABAAAAACw='></a>"
                                     "<a id='same' href='/second.html'>same</a>"
                                     "<a id='mail' href='mailto:someone@example.com'>mail</a>"
                                     R"(<script>
document.getElementById('mail').addEventListener('click', e => {
    e.preventDefault(); report('mail-handled-by-page');
});
document.getElementById('ext').addEventListener('click', () => report('page-saw-ext-click'));
window.open = function () {
    report('page-open:' + arguments.length + ':' + (arguments[0] || '') + ':' + (this === window));
    return 'page-result';
};
</script>)");
    site.write_page("second.html", std::string("<!doctype html><body>") + report_script +
                                       "<script>report('second-loaded')</script>");

    OpenCalls calls;
    desktop::ShellHooks hooks;
    hooks.on_page_loaded = [](desktop::Shell& shell, std::string_view label) {
        (void)shell.evaluate_script(label, app::external_link_script());
    };
    const auto config = main_page_config(site, "main.html");
    // The app's own command table, opening through the platform's browser.
    const app::CommandTable commands(app::page_commands({{},
                                                         [&calls](const std::string& url) {
                                                             {
                                                                 std::lock_guard lock(calls.mutex);
                                                                 calls.urls.push_back(url);
                                                             }
                                                             platform::open_in_browser(url);
                                                         },
                                                         {},
                                                         nullptr}));
    hooks.dispatch = [&commands](desktop::Shell& shell, const desktop::CommandCall& call,
                                 const desktop::Reply& reply) {
        commands.dispatch(shell, call, reply);
    };

    run_shell(config, hooks, [&](desktop::Shell& shell) {
        const auto eval = [&shell](std::string script) {
            shell.call_on_loop([&] { return shell.evaluate_script("main", script); });
        };
        // The load hook has run once the flag is up.
        std::optional<std::string> flag;
        for (int i = 0; i < 200 && (!flag || *flag != "flag:true"); ++i) {
            eval("report('flag:' + window.__pelloraExternalLinks)");
            flag = site.wait_report("flag:", 2s);
            if (!flag || *flag != "flag:true") std::this_thread::sleep_for(100ms);
        }
        ASSERT_EQ(flag, "flag:true");

        // Evaluated a second time: still one listener and one wrapper.
        eval(std::string(app::external_link_script()));

        eval("document.getElementById('img').click()");
        EXPECT_EQ(wait_for_lines(opened, 1), away + "\n");
        eval("report('still:' + location.pathname)");
        EXPECT_EQ(site.wait_report("still:"), "still:/main.html");

        eval("report('popup:' + (window.open('" + other.origin() + "/popup') === null))");
        EXPECT_EQ(site.wait_report("popup:"), "popup:true");
        EXPECT_EQ(wait_for_lines(opened, 2), away + "\n" + other.origin() + "/popup\n");

        eval("report('relative:' + window.open('/second.html', '_blank'))");
        EXPECT_EQ(site.wait_report("page-open:"), "page-open:2:/second.html:true");
        EXPECT_EQ(site.wait_report("relative:"), "relative:page-result");
        eval("report('bare:' + window.open())");
        EXPECT_EQ(site.wait_report("page-open:"), "page-open:0::true");
        EXPECT_EQ(site.wait_report("bare:"), "bare:page-result");

        eval("document.getElementById('mail').click()");
        EXPECT_EQ(site.wait_report("mail-handled-by-page"), "mail-handled-by-page");

        eval("document.getElementById('same').click()");
        EXPECT_EQ(site.wait_report("second-loaded"), "second-loaded");
        // The new document gets the script again.
        flag.reset();
        for (int i = 0; i < 200 && (!flag || *flag != "flag2:true"); ++i) {
            eval("report('flag2:' + window.__pelloraExternalLinks)");
            flag = site.wait_report("flag2:", 2s);
            if (!flag || *flag != "flag2:true") std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(flag, "flag2:true");

        // One click, one open: the second evaluation added nothing.
        EXPECT_EQ(calls.snapshot(), (std::vector<std::string>{away, other.origin() + "/popup"}));
        for (const auto& report : site.reports()) EXPECT_NE(report, "page-saw-ext-click");
    });
    EXPECT_EQ(read_file(opened), away + "\n" + other.origin() + "/popup\n");
}

}  // namespace
}  // namespace pellora::test
