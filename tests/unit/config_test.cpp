#include "app/config.hpp"

#include <gtest/gtest.h>

namespace pellora::app {
namespace {

TEST(GrantedOrigins, TheDevServiceOnlyInDevBuilds) {
    using Origins = std::vector<std::string>;
    EXPECT_EQ(granted_origins("https://pellora.app", "http://localhost:3000", false),
              (Origins{"https://pellora.app", "http://localhost:3000"}));
    EXPECT_EQ(granted_origins("https://pellora.app", "http://localhost:3000", true),
              (Origins{"https://pellora.app"}));
}

TEST(BuildAppConfig, ThisDevBuildLoadsAndGrantsItsPageOrigin) {
    const AppConfig config = build_app_config();
    EXPECT_TRUE(config.grants.origin_allowed(config.page_origin));
    EXPECT_EQ(config.main_window.url, config.page_origin + "/");
    EXPECT_EQ(config.updater.endpoint, config.page_origin + "/updater/latest.json");
    EXPECT_EQ(config.language_data.url, config.page_origin + "/tessdata/eng.traineddata");
}

}  // namespace
}  // namespace pellora::app
