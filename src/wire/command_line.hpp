#pragma once
// The command line that picks a role: one executable, two roles. The shell
// starts its helper with these same switches.
#include <span>
#include <string>
#include <string_view>

namespace pellora::wire {

inline constexpr std::string_view hotkey_helper_switch = "--hotkey-helper";
inline constexpr std::string_view flea_debug_switch = "--flea-debug";

enum class Role { shell, helper };

// True when some argument equals `name` byte for byte (the whole argument, case-sensitive).
bool has_switch(std::span<const std::string> args, std::string_view name);

Role select_role(std::span<const std::string> args);

}  // namespace pellora::wire
