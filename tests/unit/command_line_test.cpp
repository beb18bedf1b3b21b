#include "wire/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace pellora::wire {
namespace {

TEST(RoleSelection, WholeArgumentByteExact) {
    const struct {
        std::vector<std::string> args;
        Role role;
        bool debug;
    } cases[] = {
        {{"pellora"}, Role::shell, false},
        {{"pellora", "--hotkey-helper"}, Role::helper, false},
        {{"pellora", "x", "--hotkey-helper", "y"}, Role::helper, false},
        {{"pellora", "--flea-debug", "--hotkey-helper"}, Role::helper, true},
        {{"pellora", "--hotkey-helper", "--hotkey-helper"}, Role::helper, false},
        {{"pellora", "--flea-debug"}, Role::shell, true},
        {{"pellora", "--HOTKEY-HELPER"}, Role::shell, false},
        {{"pellora", "--hotkey-helper=1"}, Role::shell, false},
        {{"pellora", "-hotkey-helper"}, Role::shell, false},
        {{"pellora", "--hotkey-help"}, Role::shell, false},
        {{"pellora", " --hotkey-helper"}, Role::shell, false},
        {{"pellora", "--flea-debugX", "--hotkey-helper"}, Role::helper, false},
        {{"pellora", "--Flea-Debug"}, Role::shell, false},
        {{"--hotkey-helper"}, Role::helper, false},
        {{"pellora", std::string("--hotkey-helper\0", 16)}, Role::shell, false},
        {{"pellora", "\xff--hotkey-helper"}, Role::shell, false},
        // The two questions: exact switches too, and the helper stays the helper.
        {{"pellora", "--version"}, Role::version, false},
        {{"pellora", "--help"}, Role::help, false},
        {{"pellora", "--flea-debug", "--version"}, Role::version, true},
        {{"pellora", "--version", "--help"}, Role::help, false},
        {{"pellora", "--help", "--version"}, Role::help, false},
        {{"pellora", "--version", "--hotkey-helper"}, Role::helper, false},
        {{"pellora", "--hotkey-helper", "--help"}, Role::helper, false},
        {{"pellora", "--Version"}, Role::shell, false},
        {{"pellora", "--version=1"}, Role::shell, false},
        {{"pellora", "-version"}, Role::shell, false},
        {{"pellora", "-h"}, Role::shell, false},
        {{"pellora", "--helpx"}, Role::shell, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(select_role(c.args), c.role) << ::testing::PrintToString(c.args);
        EXPECT_EQ(has_switch(c.args, flea_debug_switch), c.debug)
            << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace pellora::wire
