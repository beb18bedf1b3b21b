#include "helper/line_io.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"

namespace pellora::helper {
namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
    const test::ScratchDir scratch{"lines"};
    const auto file = scratch / "input";
    std::ofstream(file, std::ios::binary) << bytes;
    std::FILE* in = std::fopen(file.string().c_str(), "rb");
    EXPECT_NE(in, nullptr);
    std::vector<std::string> lines;
    if (in) read_lines(in, [&](const std::string& line) { lines.push_back(line); });
    if (in) std::fclose(in);
    return lines;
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
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace pellora::helper
