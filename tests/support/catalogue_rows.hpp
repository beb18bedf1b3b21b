#pragma once
// The overlay page's sample catalogue as the fixtures need it: each row's item name
// and the short name its stash cell shows. Every row of web/overlay/flea/catalogue.js
// stands on a line of its own and is a JSON array.
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace pellora::test {

inline const char* const catalogue_file = PELLORA_SOURCE_DIR "/web/overlay/flea/catalogue.js";

// Item name -> short name, for every row of the catalogue (empty when unreadable).
inline std::map<std::string, std::string> catalogue_short_names(
    const std::string& file = catalogue_file) {
    std::map<std::string, std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto open = line.find('[');
        const auto close = line.rfind(']');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const auto row = nlohmann::json::parse(line.substr(open, close - open + 1), nullptr, false);
        if (row.is_array() && row.size() == 6 && row[0].is_string() && row[5].is_string())
            out[row[0].get<std::string>()] = row[5].get<std::string>();
    }
    return out;
}

}  // namespace pellora::test
