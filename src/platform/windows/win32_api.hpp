#pragma once
// The Win32 functions and constants this platform layer calls, declared from the
// public API documentation. Each function is imported from the DLL named above it.
#include "platform/windows/win32_types.hpp"

namespace pellora::win32 {

using HOOKPROC = LRESULT(PELLORA_WINAPI*)(int code, WPARAM wparam, LPARAM lparam);

extern "C" {

// kernel32
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetLastError();
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI CloseHandle(HANDLE object);
PELLORA_WIN32_IMPORT HANDLE PELLORA_WINAPI GetStdHandle(DWORD std_handle);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI CreatePipe(HANDLE* read_pipe, HANDLE* write_pipe,
                                                    SECURITY_ATTRIBUTES* attributes, DWORD size);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI SetHandleInformation(HANDLE object, DWORD mask,
                                                              DWORD flags);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI ReadFile(HANDLE file, void* buffer, DWORD to_read,
                                                  DWORD* read, void* overlapped);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI WriteFile(HANDLE file, const void* buffer, DWORD to_write,
                                                   DWORD* written, void* overlapped);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI CreateProcessW(
    const WCHAR* application_name, WCHAR* command_line, SECURITY_ATTRIBUTES* process_attributes,
    SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD creation_flags,
    void* environment, const WCHAR* current_directory, STARTUPINFOW* startup_info,
    PROCESS_INFORMATION* process_information);
PELLORA_WIN32_IMPORT HANDLE PELLORA_WINAPI OpenProcess(DWORD desired_access, BOOL inherit_handle,
                                                       DWORD process_id);
PELLORA_WIN32_IMPORT HANDLE PELLORA_WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD process_id);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry);
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetModuleFileNameW(HMODULE module, WCHAR* filename,
                                                             DWORD size);
PELLORA_WIN32_IMPORT HMODULE PELLORA_WINAPI GetModuleHandleW(const WCHAR* module_name);
PELLORA_WIN32_IMPORT FARPROC PELLORA_WINAPI GetProcAddress(HMODULE module, const char* proc_name);
PELLORA_WIN32_IMPORT WCHAR* PELLORA_WINAPI GetCommandLineW();
PELLORA_WIN32_IMPORT void* PELLORA_WINAPI LocalFree(void* memory);
PELLORA_WIN32_IMPORT int PELLORA_WINAPI WideCharToMultiByte(UINT code_page, DWORD flags,
                                                            const WCHAR* wide, int wide_length,
                                                            char* multi, int multi_length,
                                                            const char* default_char,
                                                            BOOL* used_default_char);
PELLORA_WIN32_IMPORT int PELLORA_WINAPI MultiByteToWideChar(UINT code_page, DWORD flags,
                                                            const char* multi, int multi_length,
                                                            WCHAR* wide, int wide_length);
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI FormatMessageW(DWORD flags, const void* source,
                                                         DWORD message_id, DWORD language_id,
                                                         WCHAR* buffer, DWORD size,
                                                         void* arguments);
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetTempPathW(DWORD size, WCHAR* buffer);
PELLORA_WIN32_IMPORT UINT PELLORA_WINAPI GetSystemDirectoryW(WCHAR* buffer, UINT size);
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetCurrentProcessId();
PELLORA_WIN32_IMPORT HANDLE PELLORA_WINAPI CreateFileW(const WCHAR* name, DWORD access, DWORD share,
                                                       SECURITY_ATTRIBUTES* attributes,
                                                       DWORD disposition, DWORD flags,
                                                       HANDLE template_file);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI FlushFileBuffers(HANDLE file);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI DeleteFileW(const WCHAR* name);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI MoveFileExW(const WCHAR* existing,
                                                     const WCHAR* replacement, DWORD flags);

// user32
PELLORA_WIN32_IMPORT HHOOK PELLORA_WINAPI SetWindowsHookExW(int id_hook, HOOKPROC proc,
                                                            HINSTANCE module, DWORD thread_id);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI UnhookWindowsHookEx(HHOOK hook);
PELLORA_WIN32_IMPORT LRESULT PELLORA_WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wparam,
                                                           LPARAM lparam);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI GetMessageW(MSG* msg, HWND window, UINT filter_min,
                                                     UINT filter_max);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI TranslateMessage(const MSG* msg);
PELLORA_WIN32_IMPORT LRESULT PELLORA_WINAPI DispatchMessageW(const MSG* msg);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI GetCursorPos(POINT* point);
PELLORA_WIN32_IMPORT int PELLORA_WINAPI GetSystemMetrics(int index);
PELLORA_WIN32_IMPORT HDC PELLORA_WINAPI GetDC(HWND window);
PELLORA_WIN32_IMPORT int PELLORA_WINAPI ReleaseDC(HWND window, HDC dc);
PELLORA_WIN32_IMPORT HWND PELLORA_WINAPI GetForegroundWindow();
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetWindowThreadProcessId(HWND window, DWORD* process_id);
PELLORA_WIN32_IMPORT int PELLORA_WINAPI MessageBoxW(HWND owner, const WCHAR* text,
                                                    const WCHAR* caption, UINT type);

// gdi32
PELLORA_WIN32_IMPORT HDC PELLORA_WINAPI CreateCompatibleDC(HDC dc);
PELLORA_WIN32_IMPORT HBITMAP PELLORA_WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info,
                                                             UINT usage, void** bits,
                                                             HANDLE section, DWORD offset);
PELLORA_WIN32_IMPORT HGDIOBJ PELLORA_WINAPI SelectObject(HDC dc, HGDIOBJ object);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src,
                                                int x1, int y1, DWORD rop);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI DeleteObject(HGDIOBJ object);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI DeleteDC(HDC dc);
PELLORA_WIN32_IMPORT BOOL PELLORA_WINAPI GdiFlush();

// psapi
PELLORA_WIN32_IMPORT DWORD PELLORA_WINAPI GetModuleBaseNameW(HANDLE process, HMODULE module,
                                                             WCHAR* base_name, DWORD size);

// shell32
PELLORA_WIN32_IMPORT WCHAR** PELLORA_WINAPI CommandLineToArgvW(const WCHAR* command_line,
                                                               int* argc);
PELLORA_WIN32_IMPORT HINSTANCE PELLORA_WINAPI ShellExecuteW(HWND owner, const WCHAR* operation,
                                                            const WCHAR* file,
                                                            const WCHAR* parameters,
                                                            const WCHAR* directory, int show);
PELLORA_WIN32_IMPORT HRESULT PELLORA_WINAPI SHGetKnownFolderPath(const GUID& folder_id, DWORD flags,
                                                                 HANDLE token, WCHAR** path);

// ole32
PELLORA_WIN32_IMPORT void PELLORA_WINAPI CoTaskMemFree(void* memory);

}  // extern "C"

// user32: SetProcessDpiAwarenessContext, looked up at run time (Windows 10 1703+).
using SetProcessDpiAwarenessContextFn = BOOL(PELLORA_WINAPI*)(DPI_AWARENESS_CONTEXT context);

inline HANDLE const invalid_handle_value = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Hooks and messages
inline constexpr int wh_keyboard_ll = 13;
inline constexpr int wh_mouse_ll = 14;
inline constexpr int hc_action = 0;
inline constexpr UINT wm_keydown = 0x0100;
inline constexpr UINT wm_keyup = 0x0101;
inline constexpr UINT wm_syskeydown = 0x0104;
inline constexpr UINT wm_syskeyup = 0x0105;
inline constexpr UINT wm_mousemove = 0x0200;

// Screen
inline constexpr int sm_xvirtualscreen = 76;
inline constexpr int sm_yvirtualscreen = 77;
inline constexpr int sm_cxvirtualscreen = 78;
inline constexpr int sm_cyvirtualscreen = 79;
inline constexpr DWORD bi_rgb = 0;
inline constexpr UINT dib_rgb_colors = 0;
inline constexpr DWORD srccopy = 0x00CC0020;

// Processes, handles, pipes
inline constexpr DWORD th32cs_snapprocess = 0x00000002;
inline constexpr DWORD process_query_limited_information = 0x1000;
inline constexpr DWORD handle_flag_inherit = 0x00000001;
inline constexpr DWORD std_error_handle = static_cast<DWORD>(-12);
inline constexpr DWORD startf_usestdhandles = 0x00000100;
inline constexpr DWORD create_no_window = 0x08000000;
inline constexpr DWORD error_broken_pipe = 109;

// Files
inline constexpr DWORD generic_write = 0x40000000;
inline constexpr DWORD create_new = 1;
inline constexpr DWORD create_always = 2;
inline constexpr DWORD movefile_replace_existing = 0x00000001;
inline constexpr DWORD movefile_write_through = 0x00000008;
inline constexpr DWORD file_attribute_normal = 0x00000080;
inline constexpr DWORD error_file_exists = 80;

// Text
inline constexpr UINT cp_utf8 = 65001;
inline constexpr DWORD wc_err_invalid_chars = 0x00000080;
inline constexpr DWORD mb_err_invalid_chars = 0x00000008;
inline constexpr DWORD format_message_ignore_inserts = 0x00000200;
inline constexpr DWORD format_message_from_system = 0x00001000;

// Shell and dialogs
inline constexpr int sw_shownormal = 1;
inline constexpr UINT mb_yesno = 0x00000004;
inline constexpr UINT mb_iconinformation = 0x00000040;
inline constexpr int idyes = 6;
inline constexpr DWORD kf_flag_default = 0;

// {3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}
inline constexpr GUID folderid_roaming_app_data = {
    0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};

}  // namespace pellora::win32
