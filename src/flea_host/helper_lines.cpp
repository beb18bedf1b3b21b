#include "flea_host/helper_lines.hpp"

#include <array>
#include <string>

#include "base/utf8.hpp"

namespace pellora::flea {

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
    for (;;) {
        const auto n = source.read(block);
        if (!n) return;  // read error
        if (*n == 0) {
            if (!pending.empty()) (void)hand_on(pending);
            return;
        }
        const std::size_t scanned = pending.size();
        pending.append(block.data(), *n);
        std::size_t start = 0;
        for (std::size_t lf = pending.find('\n', scanned); lf != std::string::npos;
             lf = pending.find('\n', start)) {
            std::string_view line(pending.data() + start, lf - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!hand_on(line)) return;
            start = lf + 1;
        }
        pending.erase(0, start);
    }
}

}  // namespace pellora::flea
