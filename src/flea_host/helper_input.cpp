#include "flea_host/helper_input.hpp"

#include <algorithm>

namespace pellora::flea_host {

WriteOutcome write_helper_line(ByteSink& sink, std::string_view line,
                               std::chrono::milliseconds finish_limit) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + finish_limit;
    bool begun = false;
    while (!line.empty()) {
        const auto written = sink.write_some(line);
        if (!written) return WriteOutcome::failed(written.error());
        if (*written > 0) {
            begun = true;
            line.remove_prefix(std::min(*written, line.size()));
            continue;
        }
        // Nothing taken before the first byte: the helper gets the whole line or none of it.
        if (!begun) return WriteOutcome::input_full();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() <= 0) return WriteOutcome::line_torn();
        sink.wait_writable(left);
    }
    return {};
}

}  // namespace pellora::flea_host
