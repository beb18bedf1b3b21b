#include "app/roles.hpp"
#include "platform/process.hpp"

int main(int argc, char** argv) {
    using namespace pellora;
    return app::run_role(platform::command_line(argc, argv), app::build_app_config());
}
