#include "app/about.hpp"

#include <gtest/gtest.h>

#include "app/updater/update_manifest.hpp"
#include "wire/command_line.hpp"

namespace pellora::app {
namespace {

AppConfig config_of(std::string version, std::string origin) {
    AppConfig config;
    config.product_name = "Pellora";
    config.version = std::move(version);
    config.page_origin = std::move(origin);
    return config;
}

TEST(About, VersionNamesTheVersionTheServicePlatformAndWhoUpdates) {
    AppConfig config = config_of("1.2.3", "https://pellora.example");
    EXPECT_EQ(version_text(config), "Pellora 1.2.3\nservice: https://pellora.example\nplatform: " +
                                        std::string(updater::update_platform_key) +
                                        "\nupdates: by the app itself\n");
    config.updater.self_update = false;
    EXPECT_TRUE(version_text(config).ends_with("\nupdates: by the package manager\n"));
    // The platform a package for this build is published under.
#ifdef _WIN32
    EXPECT_EQ(updater::update_platform_key, "windows-x86_64");
#else
    EXPECT_EQ(updater::update_platform_key, "linux-x86_64");
#endif
}

TEST(About, HelpListsEverySwitchAndTheOrigin) {
    const std::string help = help_text(config_of("1.2.3", "http://localhost:3000"));
    EXPECT_TRUE(help.starts_with("Usage: pellora [--flea-debug]\n")) << help;
    for (const std::string_view name : {wire::flea_debug_switch, wire::version_switch,
                                        wire::help_switch, wire::hotkey_helper_switch}) {
        EXPECT_NE(help.find("\n  " + std::string(name) + " "), std::string::npos) << name << "\n"
                                                                                  << help;
    }
    EXPECT_NE(help.find("from http://localhost:3000 "), std::string::npos) << help;
    EXPECT_TRUE(help.ends_with("Other arguments are ignored.\n")) << help;
}

}  // namespace
}  // namespace pellora::app
