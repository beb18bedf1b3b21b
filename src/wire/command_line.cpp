#include "wire/command_line.hpp"

#include <algorithm>

namespace pellora::wire {

bool has_switch(std::span<const std::string> args, std::string_view name) {
    return std::ranges::any_of(args, [&](const std::string& arg) { return arg == name; });
}

Role select_role(std::span<const std::string> args) {
    return has_switch(args, hotkey_helper_switch) ? Role::helper : Role::shell;
}

}  // namespace pellora::wire
