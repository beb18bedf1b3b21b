#pragma once
// Builds a CreateProcessW command line that the child's CommandLineToArgvW (and
// the C runtime) splits back into exactly the given arguments. Pure, so it is
// tested on every build.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellora::platform::windows {

// One argument after the program name: bare when it has no blank or quote,
// otherwise quoted with backslashes doubled before a quote and at the end.
inline void append_quoted_argument(std::string& out, std::string_view arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        out += arg;
        return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
}

// The program name is split by other rules: it runs to the next quote with no
// escapes, so it is always quoted and may not hold a quote itself. Embedded
// NULs would cut the line short. Either case gives nothing.
inline std::optional<std::string> make_command_line(std::string_view program,
                                                    const std::vector<std::string>& args) {
    if (program.empty() || program.find_first_of(std::string_view("\"\0", 2)) != program.npos) {
        return std::nullopt;
    }
    std::string out = "\"";
    out += program;
    out += '"';
    for (const auto& arg : args) {
        if (arg.find('\0') != std::string::npos) return std::nullopt;
        out += ' ';
        append_quoted_argument(out, arg);
    }
    return out;
}

}  // namespace pellora::platform::windows
