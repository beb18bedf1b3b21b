// The product as a user runs it, but its updater trusts the throwaway key that
// the update test signs with (given at build time as PELLORA_TEST_UPDATER_KEY).
#include "app/roles.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    app::AppConfig config = app::build_app_config();
    config.updater.public_key_base64 = PELLORA_TEST_UPDATER_KEY;
    return app::run_role(platform::command_line(argc, argv), config);
}
