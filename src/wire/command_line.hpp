#pragma once
// The command line that picks a role: one executable, two roles, and the two
// questions a user asks before running it. The shell starts its helper with
// these same switches.
#include <span>
#include <string>
#include <string_view>

namespace pellora::wire {

inline constexpr std::string_view hotkey_helper_switch = "--hotkey-helper";
inline constexpr std::string_view flea_debug_switch = "--flea-debug";
inline constexpr std::string_view version_switch = "--version";
inline constexpr std::string_view help_switch = "--help";

// `version` and `help` print their text and end; they open no window.
enum class Role { shell, helper, version, help };

// True when some argument equals `name` byte for byte (the whole argument, case-sensitive).
bool has_switch(std::span<const std::string> args, std::string_view name);

// The helper switch wins over everything, so a helper is a helper whatever else
// it was given; then help, then version.
Role select_role(std::span<const std::string> args);

}  // namespace pellora::wire
