#include "flea_host/helper_reader.hpp"

#include <array>
#include <cstdio>
#include <exception>
#include <future>
#include <string>

#include "base/utf8.hpp"
#include "flea_host/flea_events.hpp"
#include "flea_host/routing.hpp"

namespace pellora::flea {

namespace {

void report_dropped_line() {
    std::fprintf(stderr, "flea: dropped a helper line of more than %zu bytes\n", max_helper_line);
}

}  // namespace

void read_helper_lines(flea::ByteSource& source,
                       const std::function<void(std::string_view)>& on_line) {
    // Unread bytes of the stream; every line is cut off its front.
    std::string pending;
    std::array<char, 8192> block{};
    // Returns false when the line ends the reading.
    auto hand_on = [&on_line](std::string_view line) {
        if (!is_valid_utf8(line)) return false;
        on_line(line);
        return true;
    };
    // Inside an over-long line: its bytes are skipped up to its LF.
    bool skipping = false;
    for (;;) {
        const auto n = source.read(block);
        if (!n) return;  // read error
        if (*n == 0) {
            if (!pending.empty() && !skipping) (void)hand_on(pending);
            return;
        }
        std::string_view data(block.data(), *n);
        if (skipping) {
            const auto lf = data.find('\n');
            if (lf == std::string_view::npos) continue;
            skipping = false;
            data.remove_prefix(lf + 1);
        }
        const std::size_t scanned = pending.size();
        pending.append(data);
        std::size_t start = 0;
        for (std::size_t lf = pending.find('\n', scanned); lf != std::string::npos;
             lf = pending.find('\n', start)) {
            std::string_view line(pending.data() + start, lf - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > max_helper_line) {
                report_dropped_line();
            } else if (!hand_on(line)) {
                return;
            }
            start = lf + 1;
        }
        pending.erase(0, start);
        // A CR may still come before the LF, so one byte more is no line yet.
        if (pending.size() > max_helper_line + 1) {
            report_dropped_line();
            pending.clear();
            skipping = true;
        }
    }
}

void run_helper_reader(FleaHost& host, std::unique_ptr<flea::ByteSource> output,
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

}  // namespace pellora::flea
