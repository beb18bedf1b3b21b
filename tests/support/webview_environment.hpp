#pragma once
// What the web engine needs to run in a test or a benchmark: a private home,
// runtime and cache, and the test's X server.
#include <cstdlib>
#include <filesystem>

#include "support/scratch_dir.hpp"
#include "support/xvfb.hpp"

namespace pellora::test {

// Points the engine's home, runtime, configuration, cache and data folders into
// `home`, and keeps it off Wayland and off compositing.
inline void use_webview_home(const std::filesystem::path& home) {
    for (const char* sub : {"runtime", "config", "cache", "data"})
        std::filesystem::create_directories(home / sub);
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    unsetenv("WAYLAND_DISPLAY");
}

// A home of the process's own and the shared X server, made once; later calls find it done.
inline void prepare_webview_environment() {
    static const ScratchDir home("webview");
    static const bool done = [] {
        use_webview_home(home.path());
        shared_xvfb();
        return true;
    }();
    (void)done;
}

}  // namespace pellora::test
