// The update prompt in the real shell: a GTK dialog shown on the loop while the
// loop keeps serving the pages, answered with keyboard input as a person would.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/updater/manifest_updater.hpp"
#include "app/updater/platform_updater.hpp"
#include "app/updater/update_flow.hpp"
#include "ext/minisign.hpp"
#include "functional/webview_harness.hpp"
#include "platform/dialogs.hpp"
#include "platform/http.hpp"
#include "platform/linux/update_package_linux.hpp"
#include "platform/self_update.hpp"
#include "support/eventually.hpp"
#include "support/file_server.hpp"
#include "support/files.hpp"
#include "support/minisign_cli.hpp"
#include "support/page_server.hpp"
#include "support/scratch_dir.hpp"

// Last: Xlib's macros (None, Bool, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include "support/x11_probe.hpp"

namespace pellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The viewable top-level window titled `title` (`mapped`), or none (not `mapped`),
// within 20 s; 0 for "none", empty when it did not come to that.
std::optional<Window> wait_for_window(Display* display, const std::string& title,
                                      bool mapped = true) {
    Window window = 0;
    if (!eventually(
            [&] { return ((window = x11::window_titled(display, title, true)) != 0) == mapped; }))
        return std::nullopt;
    return window;
}

// Points at the dialog and presses Alt with the button's mnemonic, again until
// the dialog is gone: a press that comes before the dialog has the focus is lost.
bool answer(Display* display, Window dialog, const char* mnemonic) {
    const auto key = [&](const char* name, bool down) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name)), down,
                          CurrentTime);
        XSync(display, False);
    };
    // The dialog may go between two requests about it; that is no error here.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Restore {
        XErrorHandler handler;
        ~Restore() { XSetErrorHandler(handler); }
    } restore{previous};
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!x11::viewable(display, dialog)) return true;
        XWindowAttributes attributes;
        XGetWindowAttributes(display, dialog, &attributes);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(display, dialog, DefaultRootWindow(display), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(300ms);
        key("Alt_L", true);
        key(mnemonic, true);
        key(mnemonic, false);
        key("Alt_L", false);
        for (int i = 0; i < 10; ++i) {
            std::this_thread::sleep_for(100ms);
            if (!x11::viewable(display, dialog)) return true;
        }
    }
    return false;
}

class UpdatePromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_webview_environment();
        fs::create_directories(dir / "served");
        fs::create_directories(dir / "app");
        make_minisign_key(dir / "k.pub", dir / "k.sec");
        std::ofstream(dir / "served" / "pellora") << "#!/bin/sh\necho 0.6.0\n";
        const std::string signature =
            minisign_sign(dir / "k.sec", dir / "served" / "pellora", "pellora 0.6.0 linux-x86_64");
        target = dir / "app" / "pellora";
        std::ofstream(target) << "old";

        server = std::make_unique<FileServer>(dir / "served");
        origin = server->origin();
        std::ofstream(dir / "served" / "latest.json")
            << R"({"version":"0.6.0","platforms":{"linux-x86_64":{"url":")" << origin
            << R"(/files/pellora","signature":")"
            << ext::base64_encode(
                   {reinterpret_cast<const std::uint8_t*>(signature.data()), signature.size()})
            << R"("}}})";

        display = x11::open_display();
        ASSERT_TRUE(display);
    }

    app::updater::UpdateFlowDeps flow_deps() {
        app::updater::UpdateFlowDeps deps;
        deps.obtain = [this]() -> Result<std::unique_ptr<app::updater::Updater>> {
            // The product's updater, installing into the test's folder.
            auto parts = app::updater::platform_updater_parts(
                {origin + "/files/latest.json",
                 ext::base64_encode(test::bytes_of(read_file(dir / "k.pub")))},
                "0.5.1", {});
            if (!parts) return fail(parts.error());
            parts->create_package = [this] {
                return platform::linux::create_package_file_in(dir / "app");
            };
            parts->installable = {};
            parts->install = [this](platform::PackageFile& package) -> Result<> {
                if (install_fails)
                    return fail("replacing " + target.string() + ": Read-only file system");
                return platform::linux::replace_executable(target, package);
            };
            parts->restart = [this] { ++restarts; };
            return std::unique_ptr<app::updater::Updater>(
                app::updater::ManifestUpdater::create(std::move(*parts)).value());
        };
        deps.ask = platform::ask_yes_no;
        deps.tell = platform::show_error;
        return deps;
    }

    std::vector<std::string> requests() { return server->requests(); }

    // Runs the flow in the shell; answers the prompt with `mnemonic` after
    // checking that the page still works while it is open.
    void run_answering(const char* mnemonic) {
        PageServer site;
        site.write_page("main.html", std::string("<!doctype html><body>") + report_script +
                                         "<script>report('loaded')</script>");
        const auto config = main_page_config(site, "main.html");
        run_shell(config, {}, [&](desktop::Shell& shell) {
            ASSERT_EQ(site.wait_report("loaded"), "loaded");
            std::ostringstream err;
            auto flow = std::async(std::launch::async,
                                   [&] { app::updater::run_update_flow(flow_deps(), err); });
            const auto dialog = wait_for_window(display.get(), "Pellora update");
            ASSERT_TRUE(dialog && *dialog != Window{0}) << "no prompt";
            // The loop serves the page while the prompt is open.
            shell.call_on_loop(
                [&] { return shell.evaluate_script("main", "report('alive:' + (1 + 1))"); });
            EXPECT_EQ(site.wait_report("alive:"), "alive:2");
            EXPECT_EQ(flow.wait_for(0s), std::future_status::timeout);

            ASSERT_TRUE(answer(display.get(), *dialog, mnemonic));
            ASSERT_EQ(flow.wait_for(20s), std::future_status::ready);
            EXPECT_EQ(err.str(), "");
            EXPECT_EQ(wait_for_window(display.get(), "Pellora update", false),
                      std::optional<Window>(Window{0}));
        });
    }

    const ScratchDir scratch{"prompt"};
    const fs::path dir = scratch.path();
    fs::path target;
    std::unique_ptr<FileServer> server;
    std::string origin;
    x11::DisplayPtr display;
    int restarts = 0;
    bool install_fails = false;
};

TEST_F(UpdatePromptTest, YesInstallsAndRestarts) {
    run_answering("y");
    EXPECT_EQ(requests(), (std::vector<std::string>{"/files/latest.json", "/files/pellora"}));
    EXPECT_EQ(read_file(target), read_file(dir / "served" / "pellora"));
    EXPECT_EQ(restarts, 1);
}

// Yes, and the install fails after all: the user is told in a dialog of its own,
// which the flow waits for, while the pages go on working.
TEST_F(UpdatePromptTest, AFailedInstallIsShownInADialog) {
    install_fails = true;
    PageServer site;
    site.write_page("main.html", std::string("<!doctype html><body>") + report_script +
                                     "<script>report('loaded')</script>");
    run_shell(main_page_config(site, "main.html"), {}, [&](desktop::Shell& shell) {
        ASSERT_EQ(site.wait_report("loaded"), "loaded");
        std::ostringstream err;
        auto flow = std::async(std::launch::async,
                               [&] { app::updater::run_update_flow(flow_deps(), err); });
        const auto prompt = wait_for_window(display.get(), "Pellora update");
        ASSERT_TRUE(prompt && *prompt != Window{0}) << "no prompt";
        ASSERT_TRUE(answer(display.get(), *prompt, "y"));
        // The same title again, another window: now the failure.
        Window told = 0;
        ASSERT_TRUE(eventually([&] {
            told = x11::window_titled(display.get(), "Pellora update", true);
            return told && told != *prompt;
        })) << "no dialog for the failed install";
        EXPECT_EQ(flow.wait_for(0s), std::future_status::timeout) << "the flow waits for it";
        shell.call_on_loop(
            [&] { return shell.evaluate_script("main", "report('alive:' + (2 + 2))"); });
        EXPECT_EQ(site.wait_report("alive:"), "alive:4");
        ASSERT_TRUE(answer(display.get(), told, "o"));
        ASSERT_EQ(flow.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(err.str(), "updater: install failed: replacing " + target.string() +
                                 ": Read-only file system\n");
    });
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(restarts, 0);
}

TEST_F(UpdatePromptTest, NoDownloadsNothing) {
    run_answering("n");
    EXPECT_EQ(requests(), std::vector<std::string>{"/files/latest.json"});
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(restarts, 0);
}

}  // namespace
}  // namespace pellora::test
