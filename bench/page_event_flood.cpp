// What a helper flooding the overlay's events costs the shell: the real web
// view shell on a private X server, its overlay page listening and busy with
// each event, and a thread emitting as fast as a helper's lines could arrive.
// Prints the shell's resident memory as it goes and how many events the page
// took; asserts nothing. FLOOD_SECONDS sets the flood's length (20 s),
// FLOOD_EVENT the event: flea:hide (a state, the default) or an ordinary one
// such as flea:tally.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/page_server.hpp"
#include "support/resident_memory.hpp"
#include "support/webview_environment.hpp"
#include "webview/webview_shell.hpp"

namespace {

using namespace std::chrono;
using pellora::test::resident_kb;

}  // namespace

int main() {
    using namespace pellora;
    const std::string event = std::getenv("FLOOD_EVENT") ? std::getenv("FLOOD_EVENT") : "flea:hide";
    const bool state = event == "flea:hide" || event == "flea:scan";
    test::prepare_webview_environment();
    test::PageServer site;
    site.write_page("overlay.html",
                    std::string(test::report_script) + "<script>const E = '" + event + "';" + R"(
let taken = 0;
window.__PELLORA__.event.listen(E, () => {
  taken++;
  for (let i = 0; i < 20000; ++i) Math.sqrt(i);  // a page with work to do for each
}).then(() => report('listening'));
setInterval(() => report('taken:' + taken), 1000);
</script>)");
    webview::ShellConfig config;
    desktop::WindowOptions overlay;
    overlay.label = std::string(desktop::overlay_window_label);
    overlay.url = site.origin() + "/overlay.html";
    overlay.title = "Pellora flood";
    overlay.width = 300;
    overlay.height = 200;
    config.windows = {overlay};
    config.grants.origins = {site.origin()};

    const auto flood_time =
        seconds(std::getenv("FLOOD_SECONDS") ? std::atoi(std::getenv("FLOOD_SECONDS")) : 20);
    std::thread flood;
    desktop::ShellHooks hooks;
    hooks.on_startup = [&](desktop::Shell& shell) {
        flood = std::thread([&shell, &site, &flood_time, &event, state] {
            if (!site.wait_report("listening")) {
                std::fprintf(stderr, "page_event_flood: the overlay page never listened\n");
                shell.exit();
                return;
            }
            std::printf("before the flood: resident %lld kB\n", resident_kb());
            const auto start = steady_clock::now();
            long emitted = 0;
            auto next_print = start + seconds(5);
            while (steady_clock::now() - start < flood_time) {
                for (int i = 0; i < 1000; ++i, ++emitted) {
                    if (state)
                        (void)shell.emit_state_to(desktop::overlay_window_label, event, "null");
                    else
                        (void)shell.emit_to(desktop::overlay_window_label, event, "null");
                }
                std::this_thread::sleep_for(milliseconds(1));
                if (steady_clock::now() >= next_print) {
                    std::printf("%2lld s: %ld %s events emitted, resident %lld kB\n",
                                static_cast<long long>(
                                    duration_cast<seconds>(steady_clock::now() - start).count()),
                                emitted, event.c_str(), resident_kb());
                    next_print += seconds(5);
                }
            }
            // The page reports every second; the last report read after it caught up.
            std::this_thread::sleep_for(seconds(3));
            std::string taken = "none";
            const auto drained = steady_clock::now() + seconds(3);
            while (steady_clock::now() < drained) {
                const auto report = site.wait_report("taken:", milliseconds(1500));
                if (!report) break;
                taken = report->substr(6);
            }
            std::printf("after: resident %lld kB; the page took %s of the %ld\n", resident_kb(),
                        taken.c_str(), emitted);
            shell.exit();
        });
    };
    const auto ran = webview::run_webview_shell(config, hooks);
    if (flood.joinable()) flood.join();
    if (!ran) {
        std::fprintf(stderr, "page_event_flood: %s\n", ran.error().c_str());
        return 1;
    }
    return 0;
}
