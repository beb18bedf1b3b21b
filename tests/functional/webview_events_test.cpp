// Events from the shell reach listening pages only, in the windows asked for,
// none lost when sent the moment the shell has the listener; the page-load hook
// runs again after a reload.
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
    webview::ShellConfig config;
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

TEST(WebviewEvents, AFrameStartingItsDocumentLeavesTheWindowsListenersInPlace) {
    prepare_webview_environment();
    PageServer site;
    // The frame's bridge tells the shell its document started, as every
    // document's does; only a window's top-level document may end the listeners.
    site.write_page("outer.html", std::string(report_script) + R"(<script>
window.__PELLORA__.event.listen('test:ping', e => report('got:' + e.payload)).then(() => {
    const frame = document.createElement('iframe');
    frame.src = '/inner.html';
    document.body.appendChild(frame);
});
</script><body>)");
    // Answered after the shell has read the frame's notice, which came first.
    site.write_page("inner.html",
                    std::string(report_script) +
                        "<script>window.__PELLORA__.app.getName().then("
                        "() => report('inner'), e => report('inner:' + e));</script>");
    const auto config = main_page_config(site, "outer.html");

    run_shell(config, {}, [&](desktop::Shell& shell) {
        ASSERT_EQ(site.wait_report("inner"), "inner");
        EXPECT_TRUE(shell.emit_all("test:ping", "1"));
        EXPECT_EQ(site.wait_report("got:"), "got:1");
    });
}

TEST(WebviewEvents, AnEventSentAsSoonAsTheShellHasTheListenerIsNotLost) {
    prepare_webview_environment();
    PageServer site;
    // Each round listens, then asks the shell for the event: the shell has the
    // listener by then, and its event races the answer to the listen call.
    site.write_page("rounds.html", std::string(report_script) + R"(<script>
const P = window.__PELLORA__;
for (let i = 0; i < 40; i++) {
    P.event.listen('test:round' + i, e => report('got:' + i + ':' + e.payload));
    P.core.invoke('test_emit', {event: 'test:round' + i});
}
</script>)");
    webview::ShellConfig config = main_page_config(site, "rounds.html");
    desktop::ShellHooks hooks;
    hooks.dispatch = [](desktop::Shell& shell, const desktop::CommandCall& call,
                        const desktop::Reply& reply) {
        reply(shell.emit_all(call.args.at("event").get<std::string>(), "\"sent\"")
                  ? desktop::CommandOutcome()
                  : fail("not sent"));
    };

    run_shell(config, hooks, [&](desktop::Shell&) {
        using std::chrono::seconds;
        for (int i = 0; i < 40; ++i) {
            const std::string got = "got:" + std::to_string(i) + ":";
            // Once the first is in, the others are only moments behind it.
            EXPECT_EQ(site.wait_report(got, i == 0 ? seconds(20) : seconds(5)), got + "sent");
        }
    });
}

}  // namespace
}  // namespace pellora::test
