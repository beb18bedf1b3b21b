#include "helper/line_io.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"
#include "wire/protocol.hpp"

namespace pellora::helper {
namespace {

struct Read {
    std::vector<std::string> lines;
    std::string err;
};

Read read_all(const std::string& bytes) {
    const test::ScratchDir scratch{"lines"};
    const auto file = scratch / "input";
    std::ofstream(file, std::ios::binary) << bytes;
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    EXPECT_NE(in, nullptr);
    Read read;
    std::ostringstream err;
    if (in)
        read_lines(
            in, [&](const std::string& line) { read.lines.push_back(line); }, err);
    if (in) std::fclose(in);
    read.err = err.str();
    return read;
}

TEST(ReadLines, EachLineUntilTheEndOrTheFirstThatIsNotUtf8) {
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a", "b"}},
        {"a\nlast without LF", {"a", "last without LF"}},
        {"crlf\r\n\r\nx", {"crlf", "", "x"}},
        {"only\rinside\n", {"only\rinside"}},
        {"ok\n\xff bad\nnever\n", {"ok"}},
        {"\n\n", {"", ""}},
    };
    for (const auto& c : cases) {
        const Read read = read_all(c.bytes);
        EXPECT_EQ(read.lines, c.lines) << testing::PrintToString(c.bytes);
        EXPECT_EQ(read.err, "");
    }
}

// The cap is the line's own bytes: a CR before the LF is not counted. A longer line
// is dropped and counted, and reading picks up at the line after it.
TEST(ReadLines, ALineOverTheCapIsDroppedAndCountedAndTheNextIsRead) {
    const std::size_t cap = wire::max_line_bytes;
    const std::string at_cap(cap, 'a');
    const std::string over(cap + 1, 'b');
    const std::string far_over(3 * cap + 17, 'c');
    const auto dropped = [cap](int count) {
        return "flea: dropped a line from the shell of more than " + std::to_string(cap) +
               " bytes (" + std::to_string(count) + " so far)\n";
    };
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
        std::string err;
    } cases[] = {
        {"at the cap", "x\n" + at_cap + "\ny\n", {"x", at_cap, "y"}, ""},
        {"at the cap, with CR", at_cap + "\r\ny\n", {at_cap, "y"}, ""},
        {"one byte over", "x\n" + over + "\ny\n", {"x", "y"}, dropped(1)},
        {"one byte over, with CR", over + "\r\ny\n", {"y"}, dropped(1)},
        {"far over, twice", far_over + "\n" + far_over + "\r\nz\n", {"z"}, dropped(1) + dropped(2)},
        {"over and not UTF-8", "\xff" + far_over + "\nz\n", {"z"}, dropped(1)},
        {"over at the end of input", "x\n" + far_over, {"x"}, dropped(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = read_all(c.bytes);
        EXPECT_EQ(read.lines.size(), c.lines.size());
        EXPECT_TRUE(read.lines == c.lines);
        EXPECT_EQ(read.err, c.err);
    }
}

}  // namespace
}  // namespace pellora::helper
