// The command line given to the helper on Windows must split back into exactly
// the arguments it was built from.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/command_line_quote.hpp"
#include "platform/windows/installer_command.hpp"

namespace pellora::platform::windows {
namespace {

// CommandLineToArgvW as documented: the program name runs to the closing quote
// (or the first blank) without escapes; after it, blanks separate arguments,
// quotes toggle quoting, 2n backslashes before a quote give n and a toggle,
// 2n+1 give n and a literal quote, other backslashes are literal.
std::vector<std::string> split_like_windows(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    std::string program;
    if (!line.empty() && line[0] == '"') {
        const auto close = line.find('"', 1);
        program = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        i = close == std::string::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') program += line[i++];
    }
    out.push_back(program);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    arg += line[i++];
                }
            }
        }
        out.push_back(arg);
    }
    return out;
}

TEST(WindowsCommandLine, KnownForms) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, R"("C:\Program Files\Pellora\pellora.exe")"},
        {{"--hotkey-helper", "--flea-debug"},
         R"("C:\Program Files\Pellora\pellora.exe" --hotkey-helper --flea-debug)"},
        {{""}, R"("C:\Program Files\Pellora\pellora.exe" "")"},
        {{"a b"}, R"("C:\Program Files\Pellora\pellora.exe" "a b")"},
        {{R"(a"b)"}, R"("C:\Program Files\Pellora\pellora.exe" "a\"b")"},
        {{R"(C:\dir\)"}, R"("C:\Program Files\Pellora\pellora.exe" C:\dir\)"},
        {{R"(C:\my dir\)"}, R"("C:\Program Files\Pellora\pellora.exe" "C:\my dir\\")"},
        {{R"(a\\"b)"}, R"("C:\Program Files\Pellora\pellora.exe" "a\\\\\"b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(make_command_line(R"(C:\Program Files\Pellora\pellora.exe)", c.args), c.line);
    }
}

TEST(WindowsCommandLine, SplitsBackIntoTheSameArguments) {
    const std::string program = R"(C:\Users\A B\AppData\Local\Pellora\pellora.exe)";
    const std::vector<std::vector<std::string>> cases = {
        {"--hotkey-helper"},
        {"", "", "x"},
        {" ", "\t", "\n", "\v"},
        {R"(\)", R"(\\)", R"(\")", R"("\)", R"(""")"},
        {R"(a\b\\c)", R"(tail\\)", R"(with space\\)", R"(\\"quoted\\")"},
        {"--flea-debug=\"1 2\"", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
    };
    for (const auto& args : cases) {
        const auto line = make_command_line(program, args);
        ASSERT_TRUE(line.has_value());
        std::vector<std::string> expected = {program};
        expected.insert(expected.end(), args.begin(), args.end());
        EXPECT_EQ(split_like_windows(*line), expected) << *line;
    }
}

TEST(WindowsCommandLine, RefusesWhatCannotBeCarried) {
    EXPECT_EQ(make_command_line("", {}), std::nullopt);
    EXPECT_EQ(make_command_line(R"(C:\a"b\pellora.exe)", {}), std::nullopt);
    EXPECT_EQ(make_command_line(std::string("C:\\p\0x.exe", 10), {}), std::nullopt);
    EXPECT_EQ(make_command_line("C:\\pellora.exe", {"ok", std::string("a\0b", 3)}), std::nullopt);
}

// msiexec reads its own command line: the package path must arrive as one
// plainly quoted word even in a profile folder with a blank in its name.
TEST(WindowsCommandLine, PassiveInstallerLine) {
    const std::string msiexec = R"(C:\Windows\system32\msiexec.exe)";
    const std::string package = R"(C:\Users\A B\AppData\Local\Temp\pellora-update-42-0.msi)";
    const auto line = make_command_line(msiexec, passive_install_arguments(package));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, "\"" + msiexec + "\" /i \"" + package +
                         "\" /passive /norestart PELLORA_START_AFTER_INSTALL=1");
    EXPECT_EQ(split_like_windows(*line),
              (std::vector<std::string>{msiexec, "/i", package, "/passive", "/norestart",
                                        "PELLORA_START_AFTER_INSTALL=1"}));
}

}  // namespace
}  // namespace pellora::platform::windows
