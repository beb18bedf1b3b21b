#include "app/roles.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    platform::limit_library_search();
    app::AppConfig config = app::build_app_config();
#ifdef PELLORA_PACKAGE_MANAGED
    // The package's copy: its package manager updates it, whatever this build says.
    config.updater.self_update = false;
#endif
    return app::run_role(platform::command_line(argc, argv), config);
}
