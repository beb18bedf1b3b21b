#include "helper/line_io.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/utf8.hpp"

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
// False at end of input or on a read error.
bool read_line(std::FILE* in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            // A final line without LF still counts; the next call then ends.
            if (std::ferror(in) || line.empty()) return false;
            break;
        }
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return is_valid_utf8(line);
}
}  // namespace

void read_lines(std::FILE* in, const std::function<void(const std::string&)>& on_line) {
    std::string line;
    while (read_line(in, line)) on_line(line);
}

void run_stdin_reader(const std::function<void(const std::string&)>& on_line) {
    read_lines(stdin, on_line);
    end_process_quietly();
}

}  // namespace pellora::helper
