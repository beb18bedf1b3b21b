// The built pellora.exe as Windows sees it: the version resource Explorer shows,
// the application manifest the loader reads, the icon, and `--version`/`--help`
// reaching a pipe or the console it was started from.
// tests/wine/exe_test.sh runs it with PELLORA_EXE (its Windows path),
// PELLORA_VERSION and PELLORA_ORIGIN (what the build was configured with).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/win32_util.hpp"

namespace pellora::test {
namespace {

namespace windows = platform::windows;
using windows::Handle;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());  // the values here are ASCII
}

std::wstring exe() {
    return wide(env("PELLORA_EXE"));
}

// A string of the version resource's US English, Unicode block.
std::wstring version_string(const std::vector<char>& info, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return L"";
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(PelloraExe, VersionResourceNamesProductVersionCompanyAndLicence) {
    const DWORD size = GetFileVersionInfoSizeW(exe().c_str(), nullptr);
    ASSERT_NE(size, 0u) << "no version resource; error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe().c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string version = env("PELLORA_VERSION");
    const auto four = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(four(fixed->dwFileVersionMS, fixed->dwFileVersionLS), version + ".0");
    EXPECT_EQ(four(fixed->dwProductVersionMS, fixed->dwProductVersionLS), version + ".0");
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(version_string(info, L"ProductName"), L"Pellora");
    EXPECT_EQ(version_string(info, L"ProductVersion"), wide(version));
    EXPECT_EQ(version_string(info, L"FileVersion"), wide(version));
    EXPECT_EQ(version_string(info, L"CompanyName"), L"The Pellora developers");
    EXPECT_EQ(version_string(info, L"OriginalFilename"), L"pellora.exe");
    EXPECT_EQ(version_string(info, L"LegalCopyright"),
              L"Copyright (c) The Pellora developers. Released under the MIT licence.");
}

struct ActCtxCloser {
    void operator()(HANDLE context) const { ReleaseActCtx(context); }
};
using ActCtx = std::unique_ptr<void, ActCtxCloser>;

// The activation context Windows builds from the exe's manifest, as it does at start.
ActCtx manifest_context() {
    const std::wstring path = exe();
    ACTCTXW request{};
    request.cbSize = sizeof(request);
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
    const HANDLE context = CreateActCtxW(&request);
    return ActCtx(context == INVALID_HANDLE_VALUE ? nullptr : context);
}

std::wstring manifest_setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written))
        return L"";
    return value;
}

template <class Info>
std::vector<char> query(HANDLE context, ULONG what, const void* index = nullptr) {
    SIZE_T needed = 0;
    QueryActCtxW(0, context, const_cast<void*>(index), what, nullptr, 0, &needed);
    std::vector<char> buffer(std::max<SIZE_T>(needed, sizeof(Info)));
    if (!QueryActCtxW(0, context, const_cast<void*>(index), what, buffer.data(), buffer.size(),
                      &needed)) {
        return {};
    }
    return buffer;
}

TEST(PelloraExe, ManifestAsTheLoaderReadsIt) {
    const ActCtx context = manifest_context();
    ASSERT_TRUE(context) << "the manifest does not make an activation context; error "
                         << GetLastError();

    EXPECT_EQ(
        manifest_setting(context.get(), L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                         L"dpiAwareness"),
        L"PerMonitorV2");
    EXPECT_EQ(
        manifest_setting(context.get(), L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                         L"dpiAware"),
        L"true/pm");

    const auto run_level = query<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION>(
        context.get(), RunlevelInformationInActivationContext);
    ASSERT_FALSE(run_level.empty());
    EXPECT_EQ(reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(run_level.data())
                  ->RunLevel,
              ACTCTX_RUN_LEVEL_AS_INVOKER);

    // Windows 10 and 11 share one id. Its bytes are looked for in the loader's
    // answer, whose element layout has grown over Windows versions.
    const auto compatibility = query<ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION>(
        context.get(), CompatibilityInformationInActivationContext);
    ASSERT_FALSE(compatibility.empty());
    GUID windows10{};
    ASSERT_EQ(IIDFromString(L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", &windows10), S_OK);
    const auto* id = reinterpret_cast<const char*>(&windows10);
    EXPECT_NE(std::search(compatibility.begin(), compatibility.end(), id, id + sizeof(windows10)),
              compatibility.end())
        << "the manifest names no supported OS the loader knows as Windows 10";

    // The assemblies the manifest pulls in: the app itself, then common controls 6.
    const auto detail = query<ACTIVATION_CONTEXT_DETAILED_INFORMATION>(
        context.get(), ActivationContextDetailedInformation);
    ASSERT_FALSE(detail.empty());
    const DWORD assemblies =
        reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detail.data())
            ->ulAssemblyCount;
    std::wstring identities;
    for (DWORD i = 1; i <= assemblies; ++i) {
        const auto assembly = query<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION>(
            context.get(), AssemblyDetailedInformationInActivationContext, &i);
        const auto* a = reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
            assembly.data());
        if (a && a->lpAssemblyEncodedAssemblyIdentity) {
            identities += std::wstring(a->lpAssemblyEncodedAssemblyIdentity) + L"\n";
        }
    }
    EXPECT_NE(identities.find(L"Microsoft.Windows.Common-Controls"), std::wstring::npos)
        << windows::to_utf8(identities, windows::InvalidUtf16::replace).value_or("");
    EXPECT_NE(identities.find(L"version=\"6.0"), std::wstring::npos)
        << windows::to_utf8(identities, windows::InvalidUtf16::replace).value_or("");
}

struct ModuleCloser {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};

TEST(PelloraExe, IconInTheSizesExplorerAsksFor) {
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleCloser> module(LoadLibraryExW(
        exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module);
    const HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_TRUE(found) << "no icon group 1";
    const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module.get(), found)));
    ASSERT_TRUE(group);
    // GRPICONDIR: reserved, type, count; then 14-byte entries, width first (0 is 256).
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    std::vector<int> widths;
    for (WORD i = 0; i < count; ++i) widths.push_back(group[6 + 14 * i] ? group[6 + 14 * i] : 256);
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48, 64, 256}));

    // Windows can make an icon of each size from it.
    for (const int size : {16, 32, 48, 256}) {
        const HANDLE icon =
            LoadImageW(module.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
        EXPECT_TRUE(icon) << size << " px";
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }
}

// Runs pellora.exe with `arguments` and the given standard handles; its exit code.
DWORD run_pellora(const std::wstring& arguments, HANDLE out, bool inherit, DWORD flags = 0) {
    std::wstring command = L"\"" + exe() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start pellora.exe; error " << GetLastError();
        return ~0u;
    }
    const Handle thread(process.hThread), child(process.hProcess);
    if (WaitForSingleObject(child.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(child.get(), 99);
        ADD_FAILURE() << "pellora.exe "
                      << windows::to_utf8(arguments, windows::InvalidUtf16::replace).value_or("")
                      << " did not end within 30 s";
        return ~0u;
    }
    DWORD code = ~0u;
    GetExitCodeProcess(child.get(), &code);
    return code;
}

// What pellora.exe writes to a pipe given as its standard output, and its exit code.
std::pair<std::string, DWORD> run_into_pipe(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return {"", ~0u};
    const Handle reader(read_end);
    Handle writer(write_end);
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    const DWORD code = run_pellora(arguments, write_end, true);
    writer.reset();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    return {text, code};
}

std::string expected_version_text() {
    // Standard output is in text mode: Windows line ends.
    return "Pellora " + env("PELLORA_VERSION") + "\r\nservice: " + env("PELLORA_ORIGIN") +
           "\r\nplatform: windows-x86_64\r\nupdates: by the app itself\r\n";
}

TEST(PelloraExe, VersionAndHelpIntoAPipe) {
    const auto [version, version_code] = run_into_pipe(L"--version");
    EXPECT_EQ(version_code, 0u);
    EXPECT_EQ(version, expected_version_text());

    const auto [help, help_code] = run_into_pipe(L"--help");
    EXPECT_EQ(help_code, 0u);
    const std::string origin = env("PELLORA_ORIGIN");
    for (const std::string& line :
         {std::string("Usage: pellora [--flea-debug]"), std::string("  --flea-debug"),
          std::string("  --version"), std::string("  --help"), std::string("  --hotkey-helper"),
          origin}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << " missing from:\n" << help;
    }
}

std::string console_text() {
    const Handle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!screen || !GetConsoleScreenBufferInfo(screen.get(), &info)) return "";
    std::string text;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen.get(), row.data(), static_cast<DWORD>(row.size()),
                                    COORD{0, y}, &read);
        const auto line =
            windows::to_utf8(row.substr(0, read), windows::InvalidUtf16::replace).value_or("");
        text += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    }
    return text;
}

// Typed in a console, a GUI program's output has nowhere to go unless it attaches
// to that console: given no standard handles at all, the text must still arrive.
TEST(PelloraExe, VersionReachesTheConsoleItWasStartedFrom) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "error " << GetLastError();
    ASSERT_EQ(console_text().find("Pellora "), std::string::npos);

    // Detached, as Windows starts a GUI program: no console until it attaches to ours.
    EXPECT_EQ(run_pellora(L"--version", nullptr, false, DETACHED_PROCESS), 0u);

    const std::string shown = console_text();
    std::string expected = expected_version_text();
    for (std::size_t at; (at = expected.find('\r')) != std::string::npos;) expected.erase(at, 1);
    EXPECT_NE(shown.find(expected), std::string::npos) << "the console shows:\n" << shown;
    FreeConsole();
}

}  // namespace
}  // namespace pellora::test
