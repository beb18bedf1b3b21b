// `pellora --version` and `pellora --help` as a user types them: text on standard
// output, exit status 0, and no display needed (none is given, so opening any
// window would fail).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "app/about.hpp"

namespace pellora::test {
namespace {

struct ProductRun {
    std::string out;
    int status = -1;
};

// Runs the built product with `arguments` and no display; standard error is
// kept apart so that only standard output is compared.
ProductRun run_product(const std::string& arguments, const std::string& redirect = "") {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " PELLORA_BINARY_DIR
                                "/pellora " +
                                arguments + " 2>/dev/null" + redirect;
    ProductRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST(VersionAndHelp, PrintTheirTextAndEndWithoutADisplay) {
    const app::AppConfig config = app::build_app_config();
    const std::string version = "Pellora " + config.version + "\nservice: " + config.page_origin +
                                "\nplatform: linux-x86_64\n";
    const struct {
        std::string arguments;
        std::string starts_with;
    } cases[] = {
        {"--version", version},
        {"--flea-debug --version", version},
        {"unknown --version", version},
        {"--help", "Usage: pellora [--flea-debug]\n"},
        {"--version --help", "Usage: pellora [--flea-debug]\n"},
    };
    for (const auto& c : cases) {
        const ProductRun run = run_product(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments;
        EXPECT_TRUE(run.out.starts_with(c.starts_with)) << c.arguments << ":\n" << run.out;
        if (c.starts_with == version) {
            EXPECT_EQ(run.out, version) << c.arguments;
        }
    }
    EXPECT_EQ(run_product("--help").out, app::help_text(config));
}

TEST(VersionAndHelp, OtherArgumentsStillStartTheShell) {
    // Without a display the shell cannot start: its report and status 1, not a version.
    for (const char* arguments : {"", "--Version", "--version=1", "-h", "--flea-debug"}) {
        const ProductRun run = run_product(arguments);
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
}

TEST(VersionAndHelp, ATextThatCannotBeWrittenIsAFailure) {
    EXPECT_EQ(run_product("--version", " >/dev/full").status, 1);
}

}  // namespace
}  // namespace pellora::test
