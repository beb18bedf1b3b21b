#include "helper/game_name.hpp"

#include <gtest/gtest.h>

namespace pellora::helper {
namespace {

TEST(GameName, ExecutableNames) {
    struct Case {
        std::string_view name;
        bool game;
    };
    const Case cases[] = {
        {"EscapeFromTarkov.exe", true},
        {"escapefromtarkov.exe", true},
        {"ESCAPEFROMTARKOV.EXE", true},
        {"eScApEfRoMtArKoV.ExE", true},
        {"EscapeFromTarkov.ex", false},
        {"EscapeFromTarkov.exe ", false},
        {"EscapeFromTarkov.exe.bak", false},
        {"XEscapeFromTarkov.exe", false},
        {"EscapeFromTarkov_exe", false},
        {"EscapeFromTarkov\xC3\xA9xe", false},  // same letters, not the same bytes
        {"EscapeFromTarkov.ex\xC3", false},
        {std::string_view("EscapeFromTarkov.ex\0", 20), false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_game_executable(c.name), c.game) << c.name;
}

TEST(GameName, BaseNames) {
    EXPECT_EQ(path_base_name("C:\\Battlestate Games\\EFT\\EscapeFromTarkov.exe"),
              "EscapeFromTarkov.exe");
    EXPECT_EQ(path_base_name("Z:/games/eft/EscapeFromTarkov.exe"), "EscapeFromTarkov.exe");
    EXPECT_EQ(path_base_name("/usr/bin/wine64-preloader"), "wine64-preloader");
    EXPECT_EQ(path_base_name("EscapeFromTarkov.exe"), "EscapeFromTarkov.exe");
    EXPECT_EQ(path_base_name("/tmp/dir/"), "");
}

TEST(GameName, Processes) {
    struct Case {
        std::string_view exe;
        std::string_view argv0;
        bool game;
    };
    const Case cases[] = {
        {"/opt/eft/EscapeFromTarkov.exe", "./EscapeFromTarkov.exe", true},
        {"/tmp/escapefromtarkov.exe", "anything", true},
        {"/usr/lib/wine/wine64-preloader", "C:\\Games\\EFT\\EscapeFromTarkov.exe", true},
        {"/usr/lib/wine/wine64-preloader", "Z:\\home\\me\\eft/ESCAPEFROMTARKOV.EXE", true},
        {"", "C:\\Games\\EFT\\EscapeFromTarkov.exe", true},  // exe unreadable
        {"/usr/lib/wine/wine64-preloader", "C:\\Games\\EFT\\BsgLauncher.exe", false},
        {"/usr/bin/bash", "bash", false},
        {"/opt/EscapeFromTarkov.exe/bin/launcher", "launcher", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_game_process(c.exe, c.argv0), c.game) << c.exe << " " << c.argv0;
    }
}

}  // namespace
}  // namespace pellora::helper
