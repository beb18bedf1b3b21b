#pragma once
// Finding the installed WebView2 runtime and creating its environment without
// the SDK's loader DLL: the runtime's own registry entries lead to its engine
// DLL, whose entry point makes the environment.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include <wrl/client.h>

#include "base/result.hpp"
#include "platform/windows/webview2_api.hpp"

namespace pellora::platform::windows {

// The registry trees searched, machine first; tests point them at keys of their own.
struct RegistryRoots {
    HKEY machine = HKEY_LOCAL_MACHINE;
    HKEY user = HKEY_CURRENT_USER;
};

// What the user is told when no usable runtime is installed.
inline constexpr std::string_view missing_runtime_text =
    "the Microsoft Edge WebView2 Runtime is not installed: get it from "
    "https://developer.microsoft.com/microsoft-edge/webview2/ and start Pellora again";

struct EngineDll {
    std::filesystem::path path;  // ...\EBWebView\x64\EmbeddedBrowserWebView.dll
    std::wstring version;        // the runtime version folder's name
};

// The engine DLL of the newest usable installed runtime (machine-wide first,
// then the user's own); fails with missing_runtime_text when there is none.
Result<EngineDll> find_engine_dll(const RegistryRoots& roots = {});

using Environment = Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment>;
using EnvironmentReady = std::function<void(Result<Environment>)>;

// Starts creating the environment with `user_data_folder` (created if missing).
// `ready` runs later on this thread, from its message loop, exactly once, unless
// this call fails, in which case it never runs. Only the registered runtime is
// used: a WebView2Loader.dll beside the executable is never loaded.
Result<> create_environment(const std::filesystem::path& user_data_folder, EnvironmentReady ready,
                            const RegistryRoots& roots = {});

}  // namespace pellora::platform::windows
