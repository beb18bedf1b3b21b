#include "platform/windows/webview2_runtime.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "platform/windows/com_callback.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {
namespace {

constexpr const wchar_t* clients_key =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* client_state_key =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

#if defined(__aarch64__) || defined(_M_ARM64)
constexpr const wchar_t* engine_arch = L"arm64";
#elif defined(__x86_64__) || defined(_M_X64)
constexpr const wchar_t* engine_arch = L"x64";
#elif defined(__i386__) || defined(_M_IX86)
constexpr const wchar_t* engine_arch = L"x86";
#else
#error "no WebView2 runtime is built for this architecture"
#endif

using Version = std::array<std::uint32_t, 4>;
// Older runtimes lack the entry point's current behaviour.
constexpr Version minimum_version = {86, 0, 616, 0};

// A version or a folder path; anything longer is not the runtime's entry.
constexpr DWORD max_value_bytes = 32 * 1024;

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

std::string text_of(const std::filesystem::path& path) {
    return to_utf8(path.native(), InvalidUtf16::replace).value_or("(unreadable path)");
}

// A REG_SZ value, which need not end with a NUL: the text stops at the first one.
std::optional<std::wstring> read_string(HKEY root, const wchar_t* path, const wchar_t* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_WOW64_32KEY, &opened) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    const Key key(opened);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > max_value_bytes) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    // A value rewritten longer since the first query fails here with ERROR_MORE_DATA.
    if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    if (const auto end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
    return text;
}

// Exactly four dot-separated decimal fields.
std::optional<Version> parse_version(const std::wstring& wide) {
    const auto text = to_utf8(wide, InvalidUtf16::reject);
    if (!text) return std::nullopt;
    const char* at = text->data();
    const char* const end = at + text->size();
    Version version{};
    for (std::size_t field = 0; field < version.size(); ++field) {
        if (field > 0 && (at == end || *at++ != '.')) return std::nullopt;
        const auto [next, error] = std::from_chars(at, end, version[field]);
        if (error != std::errc()) return std::nullopt;
        at = next;
    }
    if (at != end) return std::nullopt;
    return version;
}

std::optional<EngineDll> engine_in(HKEY root) {
    const auto pv = read_string(root, clients_key, L"pv");
    if (!pv) return std::nullopt;
    // An empty or 0.0.0.0 pv (an uninstalled runtime) fails one of these too.
    const auto version = parse_version(*pv);
    if (!version || *version < minimum_version) return std::nullopt;
    const auto folder = read_string(root, client_state_key, L"EBWebView");
    if (!folder) return std::nullopt;
    // A relative path would lead wherever the current folder happens to be.
    const std::filesystem::path version_folder(*folder);
    if (!version_folder.is_absolute()) return std::nullopt;
    auto dll = version_folder / L"EBWebView" / engine_arch / L"EmbeddedBrowserWebView.dll";
    std::error_code error;
    if (!std::filesystem::is_regular_file(dll, error)) return std::nullopt;
    auto name = version_folder.filename();
    if (name.empty()) name = version_folder.parent_path().filename();  // a trailing separator
    return EngineDll{std::move(dll), name.wstring()};
}

template <class Entry>
Result<Entry> load_entry(const std::filesystem::path& dll, const char* name) {
    // Never freed: the runtime leaves threads running code of its DLL for the
    // rest of the process, and the loader DLL hands out code of its own as well.
    // The DLL's own dependencies come from its folder or the system folder, whatever
    // the process's search is limited to.
    const HMODULE module = LoadLibraryExW(
        dll.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return fail("cannot load " + text_of(dll) + ": " + error_text(GetLastError()));
    const FARPROC entry = GetProcAddress(module, name);
    if (!entry) return fail(text_of(dll) + " has no entry point " + name);
    return std::bit_cast<Entry>(entry);
}

Result<Environment> environment_from(HRESULT error, webview2::ICoreWebView2Environment* given) {
    const std::string failed = "the WebView2 runtime could not start: ";
    if (FAILED(error)) return fail(failed + hresult_text(error));
    if (!given) return fail(failed + "it gave no environment (" + hresult_text(error) + ")");
    Environment environment;
    const Microsoft::WRL::ComPtr<webview2::ICoreWebView2Environment> object(given);
    if (const HRESULT asked = object.As(&environment); FAILED(asked)) {
        return fail(failed + "its environment has no known interface (" + hresult_text(asked) +
                    ")");
    }
    return environment;
}

// One creation in flight. `ready` is emptied as it runs or when the start fails,
// so a handler called again, or after a failed start, finds nothing to do.
struct Pending {
    explicit Pending(EnvironmentReady call) : ready(std::move(call)) {}

    EnvironmentReady ready;
    bool starting = true;  // the entry point has not returned yet
    std::optional<Result<Environment>> early;

    void finish(Result<Environment> result) {
        if (!ready) return;
        const EnvironmentReady call = std::exchange(ready, nullptr);
        call(std::move(result));
    }
};

// Thread timers carry no context, so each one's work waits here under its id.
thread_local std::map<UINT_PTR, std::shared_ptr<Pending>> timed_finishes;

void CALLBACK finish_from_timer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto node = timed_finishes.extract(id);
    if (node.empty()) return;
    auto& pending = *node.mapped();
    if (pending.early) pending.finish(std::move(*pending.early));
}

// `start` calls the entry point with the handler and returns what it returned.
template <class Start>
Result<> start_creation(EnvironmentReady ready, Start start) {
    auto pending = std::make_shared<Pending>(std::move(ready));
    auto handler =
        make_callback<webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
            [pending](HRESULT error, webview2::ICoreWebView2Environment* given) {
                if (!pending->ready) return S_OK;
                if (!pending->starting) {
                    pending->finish(environment_from(error, given));
                } else if (!pending->early) {
                    pending->early = environment_from(error, given);
                }
                return S_OK;
            });
    const HRESULT started = start(handler.Get());
    pending->starting = false;
    if (FAILED(started)) {
        pending->ready = nullptr;
        return fail("the WebView2 runtime could not start: " + hresult_text(started));
    }
    if (pending->early) {
        // Answered before returning: `ready` still waits for the message loop.
        const UINT_PTR timer = SetTimer(nullptr, 0, 0, finish_from_timer);
        if (timer == 0) {
            pending->ready = nullptr;
            return fail("cannot start a timer: " + error_text(GetLastError()));
        }
        timed_finishes[timer] = pending;
    }
    return {};
}

Result<> start_with_engine(const std::filesystem::path& user_data_folder, EnvironmentReady ready,
                           const RegistryRoots& roots) {
    const auto engine = find_engine_dll(roots);
    if (!engine) return fail(engine.error());
    const auto entry = load_entry<webview2::CreateEnvironmentInternal>(
        engine->path, webview2::create_environment_internal_export);
    if (!entry) return fail(entry.error());
    return start_creation(std::move(ready), [&](auto* handler) {
        return (*entry)(true, webview2::runtime_type_installed, user_data_folder.c_str(), nullptr,
                        handler);
    });
}

}  // namespace

Result<EngineDll> find_engine_dll(const RegistryRoots& roots) {
    for (const HKEY root : {roots.machine, roots.user}) {
        if (auto engine = engine_in(root)) return std::move(*engine);
    }
    return fail(std::string(missing_runtime_text));
}

Result<> create_environment(const std::filesystem::path& user_data_folder, EnvironmentReady ready,
                            const RegistryRoots& roots) {
    std::error_code error;
    std::filesystem::create_directories(user_data_folder, error);
    if (error) {
        return fail("cannot create the WebView2 user data folder " + text_of(user_data_folder) +
                    ": " + error.message());
    }
    // Only the installed runtime's engine is loaded: we ship no loader DLL, so one
    // found beside the executable could only be a planted one.
    return start_with_engine(user_data_folder, std::move(ready), roots);
}

}  // namespace pellora::platform::windows
