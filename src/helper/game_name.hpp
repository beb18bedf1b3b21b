#pragma once
// Recognising the game's process by the name of its executable.
#include <string_view>

namespace pellora::helper {

inline constexpr std::string_view game_executable = "EscapeFromTarkov.exe";

// True for exactly the 20 bytes of the game's name, ASCII letters in any case.
bool is_game_executable(std::string_view name);

// The last component of a path written with either kind of slash, as a Windows
// program's argv[0] is under a compatibility layer.
std::string_view path_base_name(std::string_view path);

// The process is the game when its executable or, for a Windows program run by
// a loader, its argv[0] has the game's name.
bool is_game_process(std::string_view executable_path, std::string_view argv0);

}  // namespace pellora::helper
