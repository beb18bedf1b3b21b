// WinHTTP comes from the system folder only. A stand-in winhttp.dll planted beside
// the executable (tools/planted_dll.cpp, which leaves a mark where it is loaded) is
// passed over both by the HTTP client's own loading and, once the process has limited
// its search, by any load of the DLL by name. Each case runs in a copy of this
// program with the stand-in beside it, so nothing is loaded before the case starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/http.hpp"
#include "platform/process.hpp"
#include "platform/windows/winhttp_functions.hpp"
#include "support/scratch_dir.hpp"
#include "windows/program_run.hpp"

namespace pellora::platform::windows {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentVariable;
using test::run_program;
using test::ScratchDir;
using test::utf8;

constexpr const wchar_t* probe_variable = L"PELLORA_WINHTTP_PROBE_FOLDER";

fs::path planted_dll() {
    return current_executable().value().parent_path() / "tools" / "planted" / "winhttp.dll";
}

std::string read_text(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The folder of the loaded winhttp.dll, or why there is none.
std::string winhttp_folder() {
    const HMODULE module = GetModuleHandleW(L"winhttp.dll");
    if (!module) return "(not loaded)";
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), MAX_PATH));
    return utf8(fs::path(path).parent_path().native());
}

std::string system_folder() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetSystemDirectoryW(path.data(), MAX_PATH));
    return utf8(path);
}

struct ProbeRun {
    std::string report;
    bool planted_loaded = false;
};

// Runs `probe` in a copy of this program beside the planted winhttp.dll.
ProbeRun run_probe(const char* probe) {
    const ScratchDir app("winhttp-app");
    fs::copy_file(current_executable().value(), app / "app.exe");
    fs::copy_file(planted_dll(), app / "winhttp.dll");
    const EnvironmentVariable told(probe_variable, app.path().c_str());
    // Wine: take a native winhttp.dll where Windows looks for one, beside the
    // executable first (Windows has no built-in kind; Wine may prefer its own).
    const EnvironmentVariable native(L"WINEDLLOVERRIDES", L"mscoree,mshtml=;winhttp=n,b");

    const auto exit_code = run_program(
        app / "app.exe", {std::string("--gtest_filter=WinHttpBeside.") + probe, "--gtest_brief=1"},
        app / "log");

    EXPECT_TRUE(exit_code) << exit_code.error();
    if (exit_code) {
        EXPECT_EQ(*exit_code, 0u) << read_text(app / "log");
    }
    return {read_text(app / "report.txt"), fs::exists(app / "winhttp.dll.loaded")};
}

TEST(WinHttpBeside, IsNotTheOneTheHttpClientLoads) {
    const ProbeRun run = run_probe("ClientProbe");
    EXPECT_FALSE(run.planted_loaded);
    EXPECT_EQ(run.report,
              "winhttp.dll from " + system_folder() + "\nthe request reached WinHTTP\n");
}

TEST(WinHttpBeside, IsNotLoadedByNameOnceTheSearchIsLimited) {
    const ProbeRun run = run_probe("ByNameProbe");
    EXPECT_FALSE(run.planted_loaded);
    EXPECT_EQ(run.report, "winhttp.dll from " + system_folder() + "\n");
}

// The halves of the tests above that run in the copies they make; skipped elsewhere.
std::optional<fs::path> probe_folder() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetEnvironmentVariableW(probe_variable, folder.data(), MAX_PATH));
    if (folder.empty()) return std::nullopt;
    return fs::path(folder);
}

TEST(WinHttpBeside, ClientProbe) {
    const auto folder = probe_folder();
    if (!folder) GTEST_SKIP() << "runs only in the copy IsNotTheOneTheHttpClientLoads makes";
    // Nothing listens on the discard port: the request fails at WinHTTP's connect.
    const HttpOutcome outcome = make_http_client()->stream(
        "http://127.0.0.1:9/", HttpLimits{1024, std::chrono::seconds(5), std::chrono::seconds(10)},
        nullptr, [](std::string_view) -> Result<> { return {}; });
    std::ofstream report(*folder / "report.txt");
    report << "winhttp.dll from " << winhttp_folder() << "\n";
    const std::string error = outcome.error.value_or("");
    report << (error.starts_with("cannot start an HTTP client") ? error
                                                                : "the request reached WinHTTP")
           << "\n";
}

TEST(WinHttpBeside, ByNameProbe) {
    const auto folder = probe_folder();
    if (!folder)
        GTEST_SKIP() << "runs only in the copy IsNotLoadedByNameOnceTheSearchIsLimited makes";
    limit_library_search();
    LoadLibraryW(L"winhttp.dll");
    std::ofstream(*folder / "report.txt") << "winhttp.dll from " << winhttp_folder() << "\n";
}

}  // namespace
}  // namespace pellora::platform::windows
