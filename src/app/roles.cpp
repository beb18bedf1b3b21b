#include "app/roles.hpp"

#include <algorithm>

namespace pellora::app {

bool has_switch(std::span<const std::string> args, std::string_view name) {
    return std::ranges::any_of(args, [&](const std::string& arg) { return arg == name; });
}

Role select_role(std::span<const std::string> args) {
    return has_switch(args, hotkey_helper_switch) ? Role::helper : Role::shell;
}

}  // namespace pellora::app
