// The product as a user runs it, but its updater trusts the key the test hands it
// in PELLORA_TEST_UPDATER_KEY (the Base64 of a minisign public-key file), which
// each test run makes afresh: no key of the tests is built in or kept.
#include <cstdio>
#include <cstdlib>

#include "app/roles.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    platform::limit_library_search();
    const char* key = std::getenv("PELLORA_TEST_UPDATER_KEY");
    if (!key || !*key) {
        std::fprintf(stderr, "the update test product needs PELLORA_TEST_UPDATER_KEY\n");
        return 2;
    }
    app::AppConfig config = app::build_app_config();
    config.updater.public_key_base64 = key;
    return app::run_role(platform::command_line(argc, argv), config);
}
