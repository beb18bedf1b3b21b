#pragma once
// The fixture games' item lists: one name per line, '#' lines and blanks skipped.
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pellora::test {

// The names in `file`, or nothing when it cannot be read.
inline std::optional<std::vector<std::string>> read_item_names(const std::string& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

}  // namespace pellora::test
