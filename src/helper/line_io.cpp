#include "helper/line_io.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/utf8.hpp"
#include "wire/protocol.hpp"

namespace pellora::helper {

void end_process_quietly() {
    std::fflush(stderr);
    std::_Exit(0);
}

void run_writer(Receiver<std::string> lines) {
    // Unbuffered, so a failed write is seen at once rather than at some later flush.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    while (auto line = lines.recv()) {
        line->push_back('\n');
        if (std::fwrite(line->data(), 1, line->size(), stdout) != line->size()) {
            end_process_quietly();
        }
        std::fflush(stdout);
    }
}

namespace {

enum class LineRead { line, too_long, end };

// The next line into `line`. No more than the cap and a CR are kept: the rest of a
// longer line is read and let go up to its LF, so memory never follows its length.
LineRead read_line(std::FILE* in, std::string& line) {
    line.clear();
    bool too_long = false;
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            // A final line without LF still counts; the next call then ends.
            if (std::ferror(in) || (line.empty() && !too_long)) return LineRead::end;
            break;
        }
        if (c == '\n') break;
        if (line.size() <= wire::max_line_bytes) {
            line.push_back(static_cast<char>(c));
        } else {
            too_long = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return too_long || line.size() > wire::max_line_bytes ? LineRead::too_long : LineRead::line;
}

}  // namespace

void read_lines(std::FILE* in, const std::function<void(const std::string&)>& on_line,
                std::ostream& err) {
    std::string line;
    line.reserve(wire::max_line_bytes + 1);
    std::uint64_t dropped = 0;
    for (;;) {
        switch (read_line(in, line)) {
            case LineRead::end:
                return;
            case LineRead::too_long:
                err << "flea: dropped a line from the shell of more than " << wire::max_line_bytes
                    << " bytes (" << ++dropped << " so far)" << std::endl;
                break;
            case LineRead::line:
                if (!is_valid_utf8(line)) return;
                on_line(line);
                break;
        }
    }
}

void run_stdin_reader(const std::function<void(const std::string&)>& on_line) {
    read_lines(stdin, on_line, std::cerr);
    end_process_quietly();
}

}  // namespace pellora::helper
