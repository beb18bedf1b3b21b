#include "flea_host/helper_lines.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "base/utf8.hpp"

namespace pellora::flea_host {

namespace {

void report_dropped_line() {
    std::fprintf(stderr, "flea: dropped a helper line of more than %zu bytes\n", max_helper_line);
}

}  // namespace

void read_helper_lines(flea_host::ByteSource& source,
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

}  // namespace pellora::flea_host
