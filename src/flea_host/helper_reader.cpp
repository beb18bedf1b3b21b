#include "flea_host/helper_reader.hpp"

#include <cstdio>
#include <exception>
#include <future>

#include "flea_host/flea_events.hpp"
#include "flea_host/routing.hpp"

namespace pellora::flea_host {

void run_helper_reader(FleaHost& host, std::unique_ptr<flea_host::ByteSource> output,
                       std::shared_ptr<void> handles) {
    bool shell_ended = false;
    try {
        int routed = 0;
        read_helper_lines(*output, [&host, &routed](std::string_view line) {
            route_helper_line(host, line);
            // Waits until the loop has run what these lines queued.
            if (++routed % lines_per_loop_turn == 0) host.windows().call_on_loop([] {});
        });
    } catch (const std::future_error&) {
        shell_ended = true;  // its loop dropped our request: nobody is left to tell
    } catch (const std::exception& e) {
        // An escaping exception would end the whole shell; end only the reading.
        std::fprintf(stderr, "flea: helper reader failed: %s\n", e.what());
    }
    output.reset();
    if (!shell_ended)
        emit_flea_error(host.events(), FleaErrorKind::helper_dead, message_helper_dead);
    handles.reset();
}

}  // namespace pellora::flea_host
