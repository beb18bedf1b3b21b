#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "platform/helper_spawn.hpp"
#include "platform/windows/child_process_windows.hpp"
#include "platform/windows/command_line_quote.hpp"
#include "platform/windows/win32_util.hpp"

namespace pellora::platform {
namespace {

using windows::error_text;
using windows::Handle;

// The pipe is in no-wait mode: a write takes what fits in the pipe now, maybe nothing.
class PipeSink final : public flea_host::ByteSink {
  public:
    explicit PipeSink(Handle pipe) : pipe_(std::move(pipe)) {}
    Result<std::size_t> write_some(std::string_view bytes) override {
        auto written = write(bytes);
        // Windows takes the part that fits; Wine takes all or nothing. A first piece
        // then, so that a long line can begin there too, as on Linux.
        if (written && *written == 0 && bytes.size() > piece)
            written = write(bytes.substr(0, piece));
        return written;
    }
    // An anonymous pipe signals no room: a short nap, then the writer tries again.
    void wait_writable(std::chrono::milliseconds limit) override {
        Sleep(static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(limit.count(), 5)));
    }

  private:
    // As much as a pipe write is whole on Linux (PIPE_BUF).
    static constexpr std::size_t piece = 4096;

    Result<std::size_t> write(std::string_view bytes) {
        const auto wanted = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
        DWORD written = 0;
        if (!WriteFile(pipe_.get(), bytes.data(), wanted, &written, nullptr))
            return fail(error_text(GetLastError()));
        return std::size_t{written};
    }

    Handle pipe_;
};

class PipeSource final : public flea_host::ByteSource {
  public:
    explicit PipeSource(Handle pipe) : pipe_(std::move(pipe)) {}
    Result<std::size_t> read(std::span<char> buffer) override {
        const auto wanted = static_cast<DWORD>(
            std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
        DWORD got = 0;
        if (!ReadFile(pipe_.get(), buffer.data(), wanted, &got, nullptr)) {
            const DWORD code = GetLastError();
            // An anonymous pipe whose writer has closed ends this way.
            if (code == ERROR_BROKEN_PIPE) return std::size_t{0};
            return fail(error_text(code));
        }
        return std::size_t{got};
    }

  private:
    Handle pipe_;
};

struct Pipe {
    Handle read_end;
    Handle write_end;
};

enum class ParentEnd { read, write };

// Both ends inheritable at first; the parent's end is then kept out of the child.
Result<Pipe> make_pipe(ParentEnd keep) {
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.bInheritHandle = 1;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) {
        return fail(error_text(GetLastError()));
    }
    Pipe pipe{Handle(read_end), Handle(write_end)};
    const HANDLE parent_end = keep == ParentEnd::read ? read_end : write_end;
    if (!SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) {
        return fail(error_text(GetLastError()));
    }
    return pipe;
}

}  // namespace

Result<flea_host::HelperProcess> spawn_helper(const std::filesystem::path& exe,
                                              const std::vector<std::string>& args) {
    const std::wstring& program = exe.native();
    const auto program_utf8 = windows::to_utf8(program, windows::InvalidUtf16::reject);
    if (!program_utf8) return fail("the executable's path is not valid UTF-16");
    const auto line_utf8 = windows::make_command_line(*program_utf8, args);
    if (!line_utf8) {
        return fail("an argument cannot be passed on a command line (quote or NUL character)");
    }
    auto line = windows::to_wide(*line_utf8);
    if (!line) return fail("an argument is not valid UTF-8");

    auto input = make_pipe(ParentEnd::write);
    if (!input) return fail(input.error());
    // Writes must never hold the shell up when the helper stops reading.
    DWORD no_wait = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (!SetNamedPipeHandleState(input->write_end.get(), &no_wait, nullptr, nullptr))
        return fail(error_text(GetLastError()));
    auto output = make_pipe(ParentEnd::read);
    if (!output) return fail(output.error());

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input->read_end.get();
    startup.hStdOutput = output->write_end.get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // The helper gets its pipe ends and the shell's standard error, nothing else.
    std::vector<HANDLE> inherited{startup.hStdInput, startup.hStdOutput};
    if (DWORD flags = 0;
        GetHandleInformation(startup.hStdError, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0)
        inherited.push_back(startup.hStdError);

    // The program is named explicitly, so no search path or splitting at spaces
    // decides what runs.
    auto started = windows::start_child_process(program, std::move(*line), CREATE_NO_WINDOW,
                                                startup, inherited);
    if (!started) return fail(started.error());
    auto handles = std::make_shared<windows::ChildHandles>(std::move(*started));
    // The child's ends are the child's now; keeping them open here would hide
    // the end of its output from the reader.
    input->read_end.reset();
    output->write_end.reset();

    flea_host::HelperProcess helper;
    helper.input = std::make_unique<PipeSink>(std::move(input->write_end));
    helper.output = std::make_unique<PipeSource>(std::move(output->read_end));
    helper.handles = std::move(handles);
    return helper;
}

}  // namespace pellora::platform
