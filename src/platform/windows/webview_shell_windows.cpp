#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>

#include <memory>

#include "platform/webview_shell.hpp"
#include "platform/windows/webview2_runtime.hpp"
#include "platform/windows/webview_shell_win32.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {

namespace {

// The engine's objects live in a single-threaded apartment on the loop thread.
class ComApartment {
  public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT result() const { return result_; }

  private:
    HRESULT result_;
};

Result<std::filesystem::path> engine_data_folder(const std::string& identifier) {
    const auto local = windows::known_folder(FOLDERID_LocalAppData);
    if (!local) return fail("no local application data folder");
    const auto name = windows::to_wide(identifier);
    if (!name || name->empty()) return fail("the application identifier is not a folder name");
    return *local / *name;
}

// Pumps messages until the engine's environment has arrived.
Result<windows::Environment> wait_for_environment(const std::filesystem::path& folder) {
    std::optional<Result<windows::Environment>> outcome;
    if (auto started = windows::create_environment(
            folder, [&](Result<windows::Environment> ready) { outcome = std::move(ready); });
        !started)
        return fail(started.error());
    MSG message;
    while (!outcome && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (!outcome) return fail("the shell ended before the web engine started");
    return std::move(*outcome);
}

}  // namespace

Result<> run_webview_shell(const ShellConfig& config, const desktop::ShellHooks& hooks) {
    const ComApartment com;
    if (FAILED(com.result()))
        return fail("cannot start COM on the shell's thread: " +
                    windows::error_text(static_cast<DWORD>(com.result())));
    windows::make_per_monitor_dpi_aware();
    const auto folder = engine_data_folder(config.identifier);
    if (!folder) return fail(folder.error());
    auto environment = wait_for_environment(*folder);
    if (!environment) return fail(environment.error());
    // As on every platform, workers on threads of their own may still reach the
    // shell while the process ends; it is deliberately never destroyed.
    auto shell = std::make_unique<windows::Win32Shell>(config, hooks, std::move(*environment));
    auto result = shell->run();
    (void)shell.release();
    return result;
}

}  // namespace pellora::platform
