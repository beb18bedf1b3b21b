#pragma once
// What the web engine needs to run in a test or a benchmark: a private home,
// runtime and cache, and the test's X server. Set once per process.
#include <cstdlib>
#include <filesystem>

#include "support/xvfb.hpp"

namespace pellora::test {

// Later calls find it done.
inline void prepare_webview_environment() {
    static const bool done = [] {
        char pattern[] = "/tmp/pellora-webview-XXXXXX";
        const std::filesystem::path home = mkdtemp(pattern);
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
        shared_xvfb();
        return true;
    }();
    (void)done;
}

}  // namespace pellora::test
