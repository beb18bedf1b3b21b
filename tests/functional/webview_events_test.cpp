// Events from the shell reach listening pages only, in the windows asked for;
// the page-load hook runs again after a reload.
#include <algorithm>
#include <atomic>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "functional/webview_harness.hpp"
#include "support/page_server.hpp"

namespace pellora::test {
namespace {

using nlohmann::json;

constexpr const char* listen_page = R"(<!doctype html><body><script>
const W = new URLSearchParams(location.search).get('w');
const P = window.__PELLORA__;
const log = e => report('got:' + W + ':' + e.event + ':' + JSON.stringify(e.payload));
let stop_ping;
Promise.all([P.event.listen('test:ping', log), P.event.listen('test:only', log),
             P.event.listen('test:stop', () => stop_ping().then(() => report('unlistened:' + W)))])
    .then(([unlisten]) => { stop_ping = unlisten; report('ready:' + W); },
          e => report('listen-err:' + W + ':' + e));
</script>)";

bool seen(PageServer& server, const std::string& prefix) {
    const auto all = server.reports();
    return std::ranges::any_of(all, [&](const std::string& r) { return r.starts_with(prefix); });
}

TEST(WebviewEvents, ReachListenersOfTheWindowsAskedForAndHookRunsAfterReload) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("listen.html", std::string(report_script) + listen_page);
    platform::ShellConfig config;
    config.windows = {page_window("main", site.origin() + "/listen.html?w=main"),
                      page_window("flea-overlay", site.origin() + "/listen.html?w=overlay")};
    config.grants.origins = {site.origin()};
    std::atomic<int> main_loads = 0;
    desktop::ShellHooks hooks;
    hooks.on_page_loaded = [&](desktop::Shell& shell, std::string_view label) {
        if (label == "main") ++main_loads;
        EXPECT_TRUE(shell.on_loop_thread());
        shell.evaluate_script(label, "report('hook:' + W)");
    };

    run_shell(config, hooks, [&](desktop::Shell& shell) {
        ASSERT_TRUE(site.wait_report("ready:main"));
        ASSERT_TRUE(site.wait_report("ready:overlay"));
        EXPECT_TRUE(site.wait_report("hook:main"));

        // Text that would end a script or a string literal if pasted in by hand.
        const json tricky = {{"n", 1}, {"s", "</script>\u2028'\"\\"}, {"u", "\u00e9"}};
        EXPECT_TRUE(shell.emit_all("test:ping", tricky.dump()));
        for (const char* w : {"main", "overlay"}) {
            const auto got = site.wait_report(std::string("got:") + w + ":test:ping:");
            ASSERT_TRUE(got);
            EXPECT_EQ(json::parse(got->substr(got->find(":{") + 1)), tricky);
        }

        EXPECT_TRUE(shell.emit_to("flea-overlay", "test:only", "[1,2]"));
        EXPECT_EQ(site.wait_report("got:overlay:test:only:"), "got:overlay:test:only:[1,2]");
        // Delivery to one page is in order, so the marker shows main saw nothing before it.
        EXPECT_TRUE(shell.emit_to("main", "test:ping", "\"marker\""));
        EXPECT_TRUE(site.wait_report("got:main:test:ping:\"marker\""));
        EXPECT_FALSE(seen(site, "got:main:test:only"));

        // After unlistening, main no longer gets test:ping, the overlay still does.
        EXPECT_TRUE(shell.emit_to("main", "test:stop", "null"));
        ASSERT_TRUE(site.wait_report("unlistened:main"));
        EXPECT_TRUE(shell.emit_all("test:ping", "3"));
        EXPECT_TRUE(shell.emit_all("test:only", "4"));
        EXPECT_TRUE(site.wait_report("got:overlay:test:ping:3"));
        EXPECT_TRUE(site.wait_report("got:main:test:only:4"));
        EXPECT_FALSE(seen(site, "got:main:test:ping:3"));

        // Refused before anything is sent.
        EXPECT_FALSE(shell.emit_all("test:ping", "{not json"));
        EXPECT_FALSE(shell.emit_all("bad name!", "1"));
        EXPECT_FALSE(shell.emit_to("main", "", "1"));

        // A reload: the hook runs again, and the new page's listener gets events.
        shell.call_on_loop([&] { return shell.evaluate_script("main", "location.reload()"); });
        EXPECT_TRUE(site.wait_report("hook:main"));
        EXPECT_TRUE(site.wait_report("ready:main"));
        EXPECT_TRUE(shell.emit_all("test:ping", "5"));
        EXPECT_TRUE(site.wait_report("got:main:test:ping:5"));
    });
    EXPECT_EQ(main_loads, 2);
}

}  // namespace
}  // namespace pellora::test
