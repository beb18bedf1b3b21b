// Finding and starting the WebView2 runtime. Scratch keys under HKCU stand for
// the machine's and the user's registry, scratch folders for the runtime's
// install folders, and the stand-in engine DLL (tools/stand_in_engine.cpp) for the
// runtime's own EmbeddedBrowserWebView.dll, which cannot run under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/process.hpp"
#include "platform/windows/webview2_runtime.hpp"
#include "platform/windows/win32_util.hpp"
#include "support/files.hpp"
#include "support/scratch_dir.hpp"
#include "windows/program_run.hpp"

namespace pellora::platform::windows {
namespace {

namespace fs = std::filesystem;
using test::EnvironmentVariable;
using test::read_file;
using test::run_program;
using test::ScratchDir;
using test::utf8;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

#if defined(__x86_64__)
constexpr const wchar_t* arch = L"x64";
#else
#error "these tests know the runtime's folder layout of x64 builds only"
#endif

constexpr const wchar_t* clients_key =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* client_state_key =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

fs::path stand_in_dll() {
    return current_executable().value().parent_path() / "tools" / "stand_in_engine" /
           "EmbeddedBrowserWebView.dll";
}

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

Key create_key(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return Key(key);
}

// Two keys under HKCU\Software\PelloraTests standing for the machine's and the
// user's registry, removed with all in them at the end.
class ScratchRegistry {
  public:
    ScratchRegistry() {
        std::random_device seed;
        path_ = L"Software\\PelloraTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(seed());
        machine_ = create_key(HKEY_CURRENT_USER, path_ + L"\\machine");
        user_ = create_key(HKEY_CURRENT_USER, path_ + L"\\user");
    }
    ~ScratchRegistry() {
        machine_.reset();
        user_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PelloraTests");  // only once empty
    }
    ScratchRegistry(const ScratchRegistry&) = delete;
    ScratchRegistry& operator=(const ScratchRegistry&) = delete;

    RegistryRoots roots() const { return {machine_.get(), user_.get()}; }

  private:
    std::wstring path_;
    Key machine_;
    Key user_;
};

// A REG_SZ with its terminating NUL or, as some writers leave it, without.
void set_string(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value,
                bool nul) {
    const Key opened = create_key(root, key);
    const auto bytes = (value.size() + (nul ? 1 : 0)) * sizeof(wchar_t);
    EXPECT_EQ(
        RegSetValueExW(opened.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(bytes)),
        ERROR_SUCCESS);
}

// A runtime version folder as the installer leaves it, the stand-in as its engine.
fs::path make_runtime(const fs::path& version_folder) {
    const auto dll = version_folder / "EBWebView" / arch / "EmbeddedBrowserWebView.dll";
    fs::create_directories(dll.parent_path());
    fs::copy_file(stand_in_dll(), dll, fs::copy_options::skip_existing);
    return dll;
}

enum class Folder { with_dll, without_dll, relative, trailing_separator, unregistered };

// What one root's registry says of the runtime.
struct Install {
    std::wstring pv = L"120.0.2210.91";
    Folder folder = Folder::with_dll;
    bool nul = true;
};

// Writes `install` into `root`, its version folder being `version_folder`
// (relative ones are relative to the current folder, which is `base`).
void install_runtime(HKEY root, const Install& install, const fs::path& base,
                     const fs::path& version_folder) {
    set_string(root, clients_key, L"pv", install.pv, install.nul);
    std::wstring registered = (base / version_folder).native();
    switch (install.folder) {
        case Folder::unregistered:
            return;
        case Folder::without_dll:
            fs::create_directories(base / version_folder);
            break;
        case Folder::relative:
            registered = version_folder.native();
            [[fallthrough]];
        case Folder::with_dll:
            make_runtime(base / version_folder);
            break;
        case Folder::trailing_separator:
            make_runtime(base / version_folder);
            registered += L"\\";
            break;
    }
    set_string(root, client_state_key, L"EBWebView", registered, install.nul);
}

// Sets the current folder for one test.
class CurrentFolder {
  public:
    explicit CurrentFolder(const fs::path& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~CurrentFolder() { fs::current_path(before_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    fs::path before_;
};

enum class Winner { machine, user, none };

struct FindCase {
    const char* name;
    std::optional<Install> machine;
    std::optional<Install> user;
    Winner winner;
};

const FindCase find_cases[] = {
    {"NothingRegistered", {}, {}, Winner::none},
    {"UserOnly", {}, Install{}, Winner::user},
    {"MachineBeforeUser", Install{}, Install{}, Winner::machine},
    {"MachineUninstalled", Install{.pv = L"0.0.0.0"}, Install{}, Winner::user},
    {"MachineEmptyVersion", Install{.pv = L""}, Install{}, Winner::user},
    {"MachineTooOld", Install{.pv = L"86.0.615.99"}, Install{}, Winner::user},
    {"MachineOldestUsable", Install{.pv = L"86.0.616.0"}, Install{}, Winner::machine},
    {"MachineVersionMalformed", Install{.pv = L"120.0.2210"}, Install{}, Winner::user},
    {"MachineVersionAbsurdlyLong", Install{.pv = L"120.0.2210.91" + std::wstring(40000, L'\0')},
     Install{}, Winner::user},
    {"MachineFolderWithoutDll", Install{.folder = Folder::without_dll}, Install{}, Winner::user},
    {"MachineClientsWithoutClientState", Install{.folder = Folder::unregistered}, Install{},
     Winner::user},
    {"MachineFolderRelative", Install{.folder = Folder::relative}, Install{}, Winner::user},
    {"MachineStringsWithoutNul", Install{.nul = false}, Install{}, Winner::machine},
    {"MachineFolderTrailingSeparator", Install{.folder = Folder::trailing_separator}, Install{},
     Winner::machine},
    {"NeitherUsable", Install{.pv = L"0.0.0.0"}, Install{.folder = Folder::without_dll},
     Winner::none},
};

void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.name;
}

class FindEngineDll : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindEngineDll, TakesTheFirstUsableRoot) {
    const FindCase& c = GetParam();
    const ScratchDir scratch("webview2-find");
    const CurrentFolder current(scratch.path());
    const ScratchRegistry registry;
    const fs::path machine_folder = fs::path("machine") / "130.0.2849.56";
    const fs::path user_folder = fs::path("user") / "129.0.2792.89";
    if (c.machine)
        install_runtime(registry.roots().machine, *c.machine, scratch.path(), machine_folder);
    if (c.user) install_runtime(registry.roots().user, *c.user, scratch.path(), user_folder);

    const auto found = find_engine_dll(registry.roots());

    if (c.winner == Winner::none) {
        ASSERT_FALSE(found);
        EXPECT_EQ(found.error(), missing_runtime_text);
        return;
    }
    ASSERT_TRUE(found) << found.error();
    const fs::path& folder = c.winner == Winner::machine ? machine_folder : user_folder;
    EXPECT_EQ(
        utf8(found->path.native()),
        utf8((scratch / folder / "EBWebView" / arch / "EmbeddedBrowserWebView.dll").native()));
    EXPECT_EQ(utf8(found->version), utf8(folder.filename().native()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FindEngineDll, ::testing::ValuesIn(find_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The copy of the stand-in create_environment loaded from `dll`, asked what it saw.
struct StandIn {
    fs::path dll;

    template <class Function>
    Function export_named(const char* name) const {
        const HMODULE module = GetModuleHandleW(dll.c_str());
        return module ? std::bit_cast<Function>(GetProcAddress(module, name)) : nullptr;
    }
    std::string last_call() const {
        const auto call = export_named<const wchar_t* (*)()>("StandInLastCall");
        return call ? utf8(call()) : "(not loaded)";
    }
    int pending() const {
        const auto count = export_named<int (*)()>("StandInPending");
        return count ? count() : 0;
    }
};

// Runs this thread's message loop, as the app's would, until `done` and then
// until nothing is left; false if `done` has not come in ten seconds (a guard
// against hanging, not a timing check).
bool pump_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG message;
    while (!done()) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        } else if (std::chrono::steady_clock::now() > give_up) {
            return false;
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return true;
}

std::string describe(const Result<Environment>& result) {
    if (!result) return "error: " + result.error();
    LPWSTR version = nullptr;
    if (!(*result).Get() || FAILED((*result)->get_BrowserVersionString(&version))) {
        return "environment without a version";
    }
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(version, &CoTaskMemFree);
    return "environment " + utf8(version);
}

struct Started {
    Result<> created;
    std::vector<std::string> ready_got;  // each call of `ready`, in order
};

// create_environment, then the message loop until the stand-in owes no answer and
// `ready` has run if it is to. `ready` running too early says so in what it got.
Started start(const fs::path& profile, const RegistryRoots& roots, const StandIn& stand_in) {
    struct Seen {
        std::vector<std::string> calls;
        bool returned = false;
    };
    auto seen = std::make_shared<Seen>();  // `ready` may outlive a failed test
    Result<> created = create_environment(
        profile,
        [seen](Result<Environment> result) {
            seen->calls.push_back((seen->returned ? "" : "inside create_environment: ") +
                                  describe(result));
        },
        roots);
    seen->returned = true;
    EXPECT_TRUE(pump_until([&] {
        return stand_in.pending() == 0 && (!created || !seen->calls.empty());
    })) << "the message loop did not settle";
    return {std::move(created), seen->calls};
}

struct StartCase {
    const char* mode;        // what the stand-in is told to do
    const char* ready_gets;  // what `ready` gets, or null when creation fails
};

const StartCase start_cases[] = {
    {"ok", "environment stand-in"},
    {"ok-at-once", "environment stand-in"},
    {"fail-async", "error: the WebView2 runtime could not start: HRESULT 0x80004005"},
    {"no-environment",
     "error: the WebView2 runtime could not start: it gave no environment (HRESULT 0x00000000)"},
    {"foreign-environment",
     "error: the WebView2 runtime could not start: its environment has no known interface "
     "(HRESULT 0x80004002)"},
    {"fail-sync", nullptr},
    {"fail-at-once", nullptr},
    {"fail-sync-then-ok-later", nullptr},
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.mode;
}

class CreateEnvironment : public ::testing::TestWithParam<StartCase> {
  protected:
    // One runtime for all cases: its engine, once loaded, is never freed, so on
    // Windows this folder stays behind in %TEMP%.
    static void SetUpTestSuite() { runtime_ = std::make_unique<ScratchDir>("webview2-runtime"); }
    static void TearDownTestSuite() { runtime_.reset(); }
    static inline std::unique_ptr<ScratchDir> runtime_;
};

TEST_P(CreateEnvironment, ReadyRunsOnceFromTheMessageLoopUnlessStartingFails) {
    const StartCase& c = GetParam();
    const ScratchDir scratch("webview2-start");
    const ScratchRegistry registry;
    install_runtime(registry.roots().user, {}, runtime_->path(), "130.0.2849.56");
    const StandIn stand_in{*runtime_ / "130.0.2849.56" / "EBWebView" / arch /
                           "EmbeddedBrowserWebView.dll"};
    const auto mode = to_wide(c.mode).value();
    const EnvironmentVariable told(L"PELLORA_STAND_IN_ENGINE", mode.c_str());
    const auto profile = scratch / "profile" / "of user";

    const auto started = start(profile, registry.roots(), stand_in);

    EXPECT_EQ(stand_in.last_call(),
              "engine(check=1, type=0, folder=" + utf8(profile.native()) + ")");
    EXPECT_TRUE(fs::is_directory(profile));
    if (c.ready_gets) {
        EXPECT_TRUE(started.created) << started.created.error();
        EXPECT_THAT(started.ready_got, ElementsAre(c.ready_gets));
    } else {
        ASSERT_FALSE(started.created);
        EXPECT_EQ(started.created.error(),
                  "the WebView2 runtime could not start: HRESULT 0x80004005");
        EXPECT_THAT(started.ready_got, IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateEnvironment, ::testing::ValuesIn(start_cases),
                         [](const auto& info) {
                             std::string name = info.param.mode;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(CreateEnvironmentFails, WithoutARuntimeSayingSo) {
    const ScratchDir scratch("webview2-none");
    const ScratchRegistry registry;
    const auto started = start(scratch / "profile", registry.roots(), StandIn{});
    ASSERT_FALSE(started.created);
    EXPECT_EQ(started.created.error(), missing_runtime_text);
    EXPECT_THAT(started.ready_got, IsEmpty());
}

TEST(CreateEnvironmentFails, WhenTheUserDataFolderCannotBeMade) {
    const ScratchDir scratch("webview2-folder");
    const ScratchRegistry registry;
    install_runtime(registry.roots().user, {}, scratch.path(), "130.0.2849.56");
    const StandIn stand_in{scratch / "130.0.2849.56" / "EBWebView" / arch /
                           "EmbeddedBrowserWebView.dll"};
    std::ofstream(scratch / "a file") << "in the way";
    const auto profile = scratch / "a file" / "profile";

    const auto started = start(profile, registry.roots(), stand_in);

    ASSERT_FALSE(started.created);
    EXPECT_THAT(started.created.error(),
                HasSubstr("cannot create the WebView2 user data folder " + utf8(profile.native())));
    EXPECT_EQ(stand_in.last_call(), "(not loaded)");
    EXPECT_THAT(started.ready_got, IsEmpty());
}

constexpr const wchar_t* probe_variable = L"PELLORA_LOADER_PROBE_FOLDER";

// A WebView2Loader.dll planted beside the executable (the stand-in, whose loader
// entry point would answer at once) is never loaded: a copy of this program with it
// beside, and no runtime registered, runs the probe below and reports what happened.
TEST(WebView2LoaderBeside, IsNeverLoaded) {
    const ScratchDir app("webview2-app");
    fs::copy_file(current_executable().value(), app / "app.exe");
    fs::copy_file(stand_in_dll(), app / "WebView2Loader.dll");
    const EnvironmentVariable probe(probe_variable, app.path().c_str());

    const auto exit_code =
        run_program(app / "app.exe",
                    {"--gtest_filter=WebView2LoaderBeside.Probe", "--gtest_brief=1"}, app / "log");

    ASSERT_TRUE(exit_code) << exit_code.error();
    EXPECT_EQ(*exit_code, 0u) << read_file(app / "log");
    EXPECT_EQ(read_file(app / "report.txt"),
              "(not loaded)\nfailed: " + std::string(missing_runtime_text) + "\n");
}

// The half of the test above that runs in the copy it makes; skipped elsewhere.
TEST(WebView2LoaderBeside, Probe) {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetEnvironmentVariableW(probe_variable, folder.data(), MAX_PATH));
    if (folder.empty()) GTEST_SKIP() << "runs only in the copy IsNeverLoaded makes";
    const ScratchRegistry registry;  // nothing registered: only the loader can answer
    const StandIn loader{fs::path(folder) / "WebView2Loader.dll"};

    const auto started = start(fs::path(folder) / "profile", registry.roots(), loader);

    std::ofstream report(fs::path(folder) / "report.txt", std::ios::binary);
    report << loader.last_call() << "\n";
    if (!started.created) report << "failed: " << started.created.error() << "\n";
    for (const auto& got : started.ready_got) report << got << "\n";
}

}  // namespace
}  // namespace pellora::platform::windows
