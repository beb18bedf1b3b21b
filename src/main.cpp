#include "app/roles.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    platform::limit_library_search();
    return app::run_role(platform::command_line(argc, argv), app::build_app_config());
}
