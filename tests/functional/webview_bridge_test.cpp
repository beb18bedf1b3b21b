// The page bridge in the real shell: who may call, what a call carries, and
// events to listening pages only.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "functional/webview_harness.hpp"
#include "support/page_server.hpp"

namespace pellora::test {
namespace {

using nlohmann::json;

struct Dispatched {
    std::mutex mutex;
    std::vector<desktop::CommandCall> calls;

    desktop::ShellHooks hooks() {
        desktop::ShellHooks hooks;
        hooks.dispatch = [this](desktop::Shell&, const desktop::CommandCall& call,
                                const desktop::Reply& reply) {
            std::lock_guard lock(mutex);
            calls.push_back(call);
            if (call.name == "test_echo")
                return reply(nlohmann::ordered_json(
                    {{"args", call.args}, {"window", call.window}, {"origin", call.origin}}));
            reply(fail("command " + call.name + " not found"));
        };
        return hooks;
    }
    std::vector<desktop::CommandCall> snapshot() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

webview::ShellConfig config_for(std::vector<desktop::WindowOptions> windows, std::string origin) {
    webview::ShellConfig config;
    config.windows = std::move(windows);
    config.grants.origins = {std::move(origin), "https://pellora.invalid"};
    config.app_name = "Pellora Test";
    config.app_version = "1.2.3";
    return config;
}

// What a page reports as "<tag>-<what>:<outcome>".
std::string probe_script(const std::string& tag) {
    return std::string(report_script) + "<script>const T='" + tag + R"(';
const P = window.__PELLORA__;
const settle = (what, p) => p.then(v => report(T + '-' + what + '-ok:' + JSON.stringify(v)),
                                   e => report(T + '-' + what + '-err:' + e));
report(T + '-bridge:' + typeof P);
report(T + '-handler:' + typeof (window.webkit && window.webkit.messageHandlers &&
                                  window.webkit.messageHandlers.pellora));
settle('echo', P.core.invoke('test_echo', {value: 42, text: 'e\u00e9"<\/script>\u2028'}));
settle('unknown', P.core.invoke('no_such_command'));
settle('name', P.app.getName());
settle('version', P.app.getVersion());
settle('plugin', P.core.invoke('shell:window.close', {}));
settle('listen', P.event.listen('test:ping', () => {}).then(() => 'listening'));
</script>)";
}

std::string after_colon(const std::optional<std::string>& report) {
    if (!report) return "<no report>";
    return report->substr(report->find(':') + 1);
}

TEST(WebviewBridge, AllowedPageCallsAndCrossOriginFrameIsRefused) {
    prepare_webview_environment();
    PageServer site;
    PageServer foreign;
    site.write_page("main.html", "<!doctype html><body>" + probe_script("main") + "<iframe src='" +
                                     foreign.origin() +
                                     "/frame.html'></iframe>"
                                     "<iframe sandbox='allow-scripts' src='/sandboxed.html'>"
                                     "</iframe>");
    // Served by the granted site, but sandboxed: an opaque origin, whatever its address.
    site.write_page("sandboxed.html", "<!doctype html><body>" + probe_script("sandboxed"));
    // The frame also tries the channels a hostile frame has towards its parent.
    foreign.write_page("frame.html", "<!doctype html><body>" + probe_script("frame") +
                                         "<script>window.top.postMessage({cmd:'test_echo'},'*');"
                                         "</script>");
    Dispatched dispatched;
    const auto config =
        config_for({page_window("main", site.origin() + "/main.html")}, site.origin());

    run_shell(config, dispatched.hooks(), [&](desktop::Shell&) {
        EXPECT_EQ(site.wait_report("main-handler:"), "main-handler:undefined");
        const auto echo = site.wait_report("main-echo-");
        ASSERT_TRUE(echo && echo->starts_with("main-echo-ok:")) << echo.value_or("none");
        EXPECT_EQ(json::parse(after_colon(echo)),
                  (json{{"args", {{"value", 42}, {"text", "e\u00e9\"</script>\u2028"}}},
                        {"window", "main"},
                        {"origin", site.origin()}}));
        EXPECT_EQ(site.wait_report("main-unknown-"),
                  "main-unknown-err:command no_such_command not found");
        EXPECT_EQ(site.wait_report("main-name-"), "main-name-ok:\"Pellora Test\"");
        EXPECT_EQ(site.wait_report("main-version-"), "main-version-ok:\"1.2.3\"");
        EXPECT_EQ(site.wait_report("main-plugin-"),
                  "main-plugin-err:shell:window.close not allowed");
        EXPECT_EQ(site.wait_report("main-listen-"), "main-listen-ok:\"listening\"");

        // The frame has the bridge object but every call comes back refused
        // with the frame's own origin, not its parent's.
        const std::string refused =
            "err:command not allowed from origin \"" + foreign.origin() + "\"";
        EXPECT_EQ(foreign.wait_report("frame-bridge:"), "frame-bridge:object");
        EXPECT_EQ(foreign.wait_report("frame-handler:"), "frame-handler:undefined");
        for (const char* what : {"echo", "unknown", "name", "version", "plugin", "listen"}) {
            const std::string prefix = std::string("frame-") + what + "-";
            EXPECT_EQ(foreign.wait_report(prefix), prefix + refused);
        }
        for (const char* what : {"echo", "name", "listen"}) {
            const std::string prefix = std::string("sandboxed-") + what + "-";
            EXPECT_EQ(site.wait_report(prefix),
                      prefix + "err:command not allowed from origin \"null\"");
        }
    });

    const auto calls = dispatched.snapshot();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.window, "main");
        EXPECT_EQ(call.origin, site.origin());
    }
    EXPECT_EQ(calls[0].name, "test_echo");
    EXPECT_EQ(calls[1].name, "no_such_command");
}

TEST(WebviewBridge, ACallAnsweredLaterFromAnotherThreadHoldsUpNoOtherCall) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("main.html", std::string("<!doctype html><body>") + report_script + R"(<script>
const P = window.__PELLORA__;
const settle = (what, p) => p.then(v => report(what + '-ok:' + JSON.stringify(v)),
                                   e => report(what + '-err:' + e));
settle('later', P.core.invoke('test_later'));
settle('now', P.core.invoke('test_now'));
settle('dropped', P.core.invoke('test_drop'));
</script>)");
    std::mutex mutex;
    std::optional<desktop::Reply> held;
    desktop::ShellHooks hooks;
    hooks.dispatch = [&](desktop::Shell&, const desktop::CommandCall& call,
                         const desktop::Reply& reply) {
        if (call.name == "test_later") {
            std::lock_guard lock(mutex);
            held = reply;
        } else if (call.name == "test_now") {
            reply(nlohmann::ordered_json("now"));
        }
        // test_drop: the reply goes unanswered.
    };
    const auto config =
        config_for({page_window("main", site.origin() + "/main.html")}, site.origin());

    run_shell(config, hooks, [&](desktop::Shell&) {
        EXPECT_EQ(site.wait_report("now-"), "now-ok:\"now\"");
        EXPECT_EQ(site.wait_report("dropped-"), "dropped-err:the command ended without an answer");
        std::optional<desktop::Reply> reply;
        {
            std::lock_guard lock(mutex);
            reply.swap(held);
        }
        ASSERT_TRUE(reply);
        // Still waiting, and answered from this thread, not the loop's.
        for (const auto& seen : site.reports()) EXPECT_FALSE(seen.starts_with("later-")) << seen;
        (*reply)(nlohmann::ordered_json{{"late", true}});
        (*reply)(nlohmann::ordered_json("a second answer is dropped"));
        EXPECT_EQ(site.wait_report("later-"), "later-ok:{\"late\":true}");
    });
}

TEST(WebviewBridge, UnlistedOriginAndUngrantedWindowAreRefusedEverything) {
    prepare_webview_environment();
    PageServer site;
    PageServer unlisted;
    unlisted.write_page("page.html", "<!doctype html><body>" + probe_script("unlisted"));
    site.write_page("other.html", "<!doctype html><body>" + probe_script("other"));
    Dispatched dispatched;
    const auto config = config_for({page_window("main", unlisted.origin() + "/page.html"),
                                    page_window("other", site.origin() + "/other.html")},
                                   site.origin());

    run_shell(config, dispatched.hooks(), [&](desktop::Shell&) {
        struct Case {
            PageServer& server;
            std::string tag;
            std::string refusal;
        };
        const Case cases[] = {
            {unlisted, "unlisted", "command not allowed from origin \"" + unlisted.origin() + "\""},
            {site, "other", "command not allowed in window \"other\""},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.server.wait_report(c.tag + "-bridge:"), c.tag + "-bridge:object");
            for (const char* what : {"echo", "unknown", "name", "version", "plugin", "listen"}) {
                const std::string prefix = c.tag + "-" + what + "-";
                EXPECT_EQ(c.server.wait_report(prefix), prefix + "err:" + c.refusal);
            }
        }
    });
    EXPECT_TRUE(dispatched.snapshot().empty());
}

TEST(WebviewBridge, PagesOpenNoWindowsAndCannotTakeTheWindowToAnotherOrigin) {
    prepare_webview_environment();
    PageServer site;
    PageServer foreign;
    // The page leaves once loaded: a navigation asked for while it still loads
    // may cut that load short, and its load-finished report with it.
    site.write_page("start.html", std::string(report_script) +
                                      "<script>report('popup:' + (window.open('" +
                                      foreign.origin() +
                                      "/popup.html') === null));"
                                      "addEventListener('load', () => { location.href = '" +
                                      foreign.origin() + "/away.html'; });</script>");
    foreign.write_page("popup.html", "popup");
    foreign.write_page("away.html", "away");
    Dispatched dispatched;
    auto hooks = dispatched.hooks();
    hooks.on_page_loaded = [](desktop::Shell& shell, std::string_view label) {
        shell.evaluate_script(label,
                              "fetch('/report/loaded:' + encodeURIComponent(location.href))");
    };
    const auto config =
        config_for({page_window("main", site.origin() + "/start.html")}, site.origin());

    run_shell(config, hooks, [&](desktop::Shell& shell) {
        EXPECT_EQ(site.wait_report("popup:"), "popup:true");
        ASSERT_TRUE(site.wait_report("loaded:"));
        // The foreign page was asked for but never shown: a reload brings back
        // the allowed page.
        ASSERT_TRUE(foreign.wait_report("served:/away.html"));
        shell.call_on_loop([&] { return shell.evaluate_script("main", "location.reload()"); });
        EXPECT_EQ(site.wait_report("loaded:"), "loaded:" + site.origin() + "/start.html");
    });
    for (const auto& report : foreign.reports()) {
        EXPECT_FALSE(report.starts_with("loaded:")) << report;
        EXPECT_NE(report, "served:/popup.html");
    }
}

// Files under `dir` named `name`, at any depth.
std::vector<std::filesystem::path> files_named(const std::filesystem::path& dir,
                                               const std::string& name) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename().string().starts_with(name)) found.push_back(it->path());
    }
    return found;
}

TEST(WebviewBridge, NoFrameCanDownloadAFile) {
    prepare_webview_environment();
    PageServer site;
    PageServer foreign;
    // A link with the download attribute, a foreign frame and then the main page
    // itself all ask for a file to save.
    site.write_page("main.html", "<a id=a download href='/link.download'>x</a><iframe src='" +
                                     foreign.origin() +
                                     "/frame.html'></iframe>"
                                     "<script>document.getElementById('a').click();</script>");
    foreign.write_page("frame.html", "<script>location.href = '/frame.download';</script>");
    Dispatched dispatched;
    const auto config =
        config_for({page_window("main", site.origin() + "/main.html")}, site.origin());
    const std::filesystem::path home = std::getenv("HOME");

    run_shell(config, dispatched.hooks(), [&](desktop::Shell& shell) {
        ASSERT_TRUE(foreign.wait_report("served:/frame.download"));
        // Only now, so that it cannot cut the frame's request short.
        shell.call_on_loop(
            [&] { return shell.evaluate_script("main", "location.href = '/main.download'"); });
        ASSERT_TRUE(site.wait_report("served:/main.download"));
        // A download, had one started, writes its few bytes at once.
        for (int i = 0; i < 20 && files_named(home, "planted").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    EXPECT_EQ(files_named(home, "planted"), std::vector<std::filesystem::path>{});
}

// What the shell said of calls that crossed to it and were refused there, unread.
std::vector<std::string> refused_in_the_shell(const std::string& standard_error) {
    std::vector<std::string> lines;
    std::istringstream in(standard_error);
    for (std::string line; std::getline(in, line);)
        if (line.find("reached the shell and was refused unread") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A frame of another site flooding the bridge with 20 MB calls, through the
// bridge and past it, while the granted overlay page keeps calling: every call
// of the overlay is answered, and nothing refused crosses to the shell.
TEST(WebviewBridge, AFloodOfRefusedAndOversizedCallsLeavesTheGrantedPagesAnswered) {
    prepare_webview_environment();
    PageServer site;
    PageServer foreign;
    const std::string flood = std::string(report_script) + R"(<script>
const P = window.__PELLORA__;
const zeros = '0'.repeat(20 << 20);
const raw = '{"kind":"call","id":1,"cmd":"flea_get_settings","args":{"a":"' + zeros + '"}}';
let refused = 0, raw_refused = 0, last = '', raw_last = '';
window.addEventListener('__pellora_message', (e) => {
  const reply = JSON.parse(e.detail);
  if (reply.id === 1 && !reply.ok) { raw_refused++; raw_last = reply.error; }
});
(async () => {
  // For 4 s, however slow the machine, and at least 12 rounds.
  const until = Date.now() + 4000;
  let rounds = 0;
  for (; rounds < 12 || Date.now() < until; ++rounds) {
    await P.core.invoke('test_echo', {a: zeros}).catch((e) => { refused++; last = e; });
    window.dispatchEvent(new CustomEvent('__pellora_post', {detail: raw}));
    await new Promise((r) => setTimeout(r, 0));
  }
  for (let i = 0; i < 300 && raw_refused < rounds; ++i) await new Promise((r) => setTimeout(r, 100));
  report(T + '-done:' + (refused === rounds) + ':' + last + '|' + (raw_refused === rounds) + ':' +
         raw_last);
})();
</script>)";
    foreign.write_page("flood.html",
                       "<!doctype html><body><script>const T='frame';</script>" + flood);
    site.write_page("main.html", "<!doctype html><body><script>const T='main';</script>" + flood +
                                     "<iframe src='" + foreign.origin() + "/flood.html'></iframe>");
    // The overlay's calls while the flood runs, one after another.
    site.write_page("overlay.html", std::string(report_script) + R"(<script>
const P = window.__PELLORA__;
(async () => {
  await new Promise((r) => setTimeout(r, 1000));
  let answered = 0;
  for (let i = 0; i < 20; ++i) {
    await P.core.invoke('test_echo', {i}).then((v) => answered += v.args.i === i, () => {});
    await new Promise((r) => setTimeout(r, 100));
  }
  report('overlay:' + answered);
})();
</script>)");
    Dispatched dispatched;
    const auto config = config_for({page_window("main", site.origin() + "/main.html"),
                                    page_window("flea-overlay", site.origin() + "/overlay.html")},
                                   site.origin());

    testing::internal::CaptureStderr();
    run_shell(config, dispatched.hooks(), [&](desktop::Shell&) {
        EXPECT_EQ(site.wait_report("overlay:", std::chrono::seconds(60)), "overlay:20");
        const std::string too_large = "a call may carry at most 1 MiB";
        EXPECT_EQ(foreign.wait_report("frame-done:", std::chrono::seconds(60)),
                  "frame-done:true:" + too_large + "|true:command not allowed from origin \"" +
                      foreign.origin() + "\"");
        EXPECT_EQ(site.wait_report("main-done:", std::chrono::seconds(60)),
                  "main-done:true:" + too_large + "|true:" + too_large);
    });
    EXPECT_EQ(refused_in_the_shell(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{});
    const auto calls = dispatched.snapshot();
    EXPECT_EQ(calls.size(), 20u);
    for (const auto& call : calls) EXPECT_EQ(call.window, "flea-overlay");
}

// A call of a million "€" is 1 MB in UTF-16 units but 3 MB in UTF-8: posted past
// the page's bridge, it is refused before it crosses, as every call over 1 MiB is.
TEST(WebviewBridge, ACallOverTheLimitInUtf8BytesIsRefusedBeforeItCrossesToTheShell) {
    prepare_webview_environment();
    PageServer site;
    site.write_page("main.html", std::string(report_script) + R"(<script>
const P = window.__PELLORA__;
// Written out by hand, so that the text goes as it is (JSON.stringify escapes a lone surrogate).
const call = (id, text) => '{"kind":"call","id":' + id + ',"cmd":"test_echo","args":{"text":"' +
                           text + '"}}';
// [name, UTF-16 units of text, the unit of text]: all but the last under 1 MiB in
// UTF-16 units and over it in UTF-8 bytes.
const cases = [['euro', 1000000, '\u20ac'], ['astral', 600000, '\u{1F600}'],
               ['lone surrogate', 400000, '\uD800'], ['just fits', (1 << 20) - 100, 'a']];
const refusals = {};
window.addEventListener('__pellora_message', (e) => {
  const reply = JSON.parse(e.detail);
  if (reply.id >= 1000) refusals[reply.id] = reply.ok ? 'answered' : reply.error;
});
(async () => {
  for (let round = 0; round < 20; ++round) {
    cases.forEach(([name, count, unit], i) =>
      window.dispatchEvent(new CustomEvent('__pellora_post',
                                           {detail: call(1000 + i, unit.repeat(count / unit.length))})));
    await new Promise((r) => setTimeout(r, 10));
  }
  for (let i = 0; i < 300 && Object.keys(refusals).length < cases.length; ++i)
    await new Promise((r) => setTimeout(r, 100));
  const echo = await P.core.invoke('test_echo', {text: '\u20ac'}).then((v) => v.args.text, (e) => e);
  report('done:' + cases.map(([name], i) => name + '=' + refusals[1000 + i]).join('|') + '|echo=' + echo);
})();
</script>)");
    Dispatched dispatched;
    testing::internal::CaptureStderr();
    run_shell(main_page_config(site, "main.html"), dispatched.hooks(), [&](desktop::Shell&) {
        const std::string too_large = "a call may carry at most 1 MiB";
        EXPECT_EQ(site.wait_report("done:", std::chrono::seconds(60)),
                  "done:euro=" + too_large + "|astral=" + too_large +
                      "|lone surrogate=" + too_large + "|just fits=answered|echo=\u20ac");
    });
    EXPECT_EQ(refused_in_the_shell(testing::internal::GetCapturedStderr()),
              std::vector<std::string>{});
    // What fits crossed and was answered: each of its rounds, and the echo.
    EXPECT_EQ(dispatched.snapshot().size(), 21u);
}

}  // namespace
}  // namespace pellora::test
