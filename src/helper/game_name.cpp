#include "helper/game_name.hpp"

#include <algorithm>

namespace pellora::helper {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool is_game_executable(std::string_view name) {
    return name.size() == game_executable.size() &&
           std::equal(name.begin(), name.end(), game_executable.begin(),
                      [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

std::string_view path_base_name(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool is_game_process(std::string_view executable_path, std::string_view argv0) {
    return is_game_executable(path_base_name(executable_path)) ||
           is_game_executable(path_base_name(argv0));
}

}  // namespace pellora::helper
