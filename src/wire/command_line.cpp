#include "wire/command_line.hpp"

#include <algorithm>

namespace pellora::wire {

bool has_switch(std::span<const std::string> args, std::string_view name) {
    return std::ranges::any_of(args, [&](const std::string& arg) { return arg == name; });
}

Role select_role(std::span<const std::string> args) {
    if (has_switch(args, hotkey_helper_switch)) return Role::helper;
    if (has_switch(args, help_switch)) return Role::help;
    if (has_switch(args, version_switch)) return Role::version;
    return Role::shell;
}

}  // namespace pellora::wire
