// What a page flooding the bridge with calls it may not make costs the granted
// overlay page: the real web view shell on a private X server, the main page
// posting oversized calls past its bridge (BRIDGE_FLOOD=frame, the default: a
// frame of another site and the page itself, 20 MB calls; BRIDGE_FLOOD=euro:
// the page, calls of a million "€", 3 MiB in UTF-8) while the overlay calls
// every 100 ms. Prints how long the overlay's calls took to be answered and
// the shell's resident memory; asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/page_server.hpp"
#include "support/resident_memory.hpp"
#include "support/webview_environment.hpp"
#include "webview/webview_shell.hpp"

namespace {

using namespace std::chrono;
using pellora::test::resident_kb;

// Posts `text` past the page's bridge (which would refuse it itself) as fast as
// the page can, for 4 s.
std::string flood_script(const std::string& text) {
    return std::string(pellora::test::report_script) + R"(<script>
const text = )" +
           text + R"(;
const raw = '{"kind":"call","id":1,"cmd":"test_echo","args":{"a":"' + text + '"}}';
(async () => {
  const until = Date.now() + 4000;
  let posted = 0;
  while (Date.now() < until) {
    window.dispatchEvent(new CustomEvent('__pellora_post', {detail: raw}));
    ++posted;
    await new Promise((r) => setTimeout(r, 0));
  }
  report('posted:' + posted);
})();
</script>)";
}

}  // namespace

int main() {
    using namespace pellora;
    const std::string flood = std::getenv("BRIDGE_FLOOD") ? std::getenv("BRIDGE_FLOOD") : "frame";
    test::prepare_webview_environment();
    test::PageServer site;
    test::PageServer foreign;
    if (flood == "euro") {
        site.write_page("main.html",
                        "<!doctype html><body>" + flood_script("'\\u20ac'.repeat(1e6)"));
    } else {
        const std::string zeros = flood_script("'0'.repeat(20 << 20)");
        foreign.write_page("flood.html", "<!doctype html><body>" + zeros);
        site.write_page("main.html", "<!doctype html><body>" + zeros + "<iframe src='" +
                                         foreign.origin() + "/flood.html'></iframe>");
    }
    site.write_page("overlay.html", std::string(test::report_script) + R"(<script>
const P = window.__PELLORA__;
(async () => {
  await new Promise((r) => setTimeout(r, 1000));
  const times = [];
  for (let i = 0; i < 40; ++i) {
    const start = performance.now();
    await P.core.invoke('test_echo', {i}).catch(() => {});
    times.push(performance.now() - start);
    await new Promise((r) => setTimeout(r, 100));
  }
  times.sort((a, b) => a - b);
  report('overlay:' + times.length + ':' + times[times.length >> 1].toFixed(1) + ':' +
         times[times.length - 1].toFixed(1));
})();
</script>)");

    webview::ShellConfig config;
    for (const char* label : {"main", "flea-overlay"}) {
        desktop::WindowOptions window;
        window.label = label;
        window.url =
            site.origin() + (label == std::string("main") ? "/main.html" : "/overlay.html");
        window.title = std::string("Pellora bench ") + label;
        window.width = 400;
        window.height = 300;
        config.windows.push_back(window);
    }
    config.grants.origins = {site.origin()};

    desktop::ShellHooks hooks;
    hooks.dispatch = [](desktop::Shell&, const desktop::CommandCall& call,
                        const desktop::Reply& reply) { reply(nlohmann::json(call.name)); };
    std::thread driver;
    hooks.on_startup = [&](desktop::Shell& shell) {
        driver = std::thread([&shell, &site, &flood] {
            std::printf("%s flood: before, resident %lld kB\n", flood.c_str(), resident_kb());
            const auto overlay = site.wait_report("overlay:", seconds(120));
            const auto posted = site.wait_report("posted:", seconds(20));
            std::printf(
                "%s flood: the main page posted %s calls; overlay calls answered, median "
                "and slowest ms: %s; resident %lld kB\n",
                flood.c_str(), posted ? posted->substr(7).c_str() : "?",
                overlay ? overlay->substr(8).c_str() : "none", resident_kb());
            shell.exit();
        });
    };
    const auto ran = webview::run_webview_shell(config, hooks);
    if (driver.joinable()) driver.join();
    if (!ran) {
        std::fprintf(stderr, "bridge_call_flood: %s\n", ran.error().c_str());
        return 1;
    }
    return 0;
}
