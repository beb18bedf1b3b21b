#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/helper_spawn.hpp"
#include "platform/linux/posix_util.hpp"

extern char** environ;

namespace pellora::platform {
namespace {

using linux::errno_text;
using linux::Fd;

struct Pipe {
    Fd read_end;
    Fd write_end;
};

Result<Pipe> make_pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno_text(errno));
    return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// Keeps a write to a closed pipe from raising SIGPIPE in the shell, without
// changing the process-wide disposition that the toolkit's own children inherit.
class SigpipeBlock {
  public:
    SigpipeBlock() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        already_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &block, &previous_);
    }
    ~SigpipeBlock() {
        if (raised_ && !already_pending_) {
            // Consume the SIGPIPE this thread caused before unblocking it.
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, SIGPIPE);
            const timespec zero{0, 0};
            while (sigtimedwait(&only, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;
    void note_epipe() { raised_ = true; }

  private:
    sigset_t previous_{};
    bool already_pending_ = false;
    bool raised_ = false;
};

// The descriptor is non-blocking: a piece up to PIPE_BUF bytes goes whole or not at all.
class PipeSink final : public flea_host::ByteSink {
  public:
    explicit PipeSink(Fd fd) : fd_(std::move(fd)) {}
    Result<std::size_t> write_some(std::string_view bytes) override {
        SigpipeBlock guard;
        for (;;) {
            const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            const int code = errno;
            if (code == EINTR) continue;
            if (code == EAGAIN || code == EWOULDBLOCK) return std::size_t{0};
            if (code == EPIPE) guard.note_epipe();
            return fail(errno_text(code));
        }
    }
    void wait_writable(std::chrono::milliseconds limit) override {
        pollfd writable{fd_.get(), POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(limit.count()));
    }

  private:
    Fd fd_;
};

class PipeSource final : public flea_host::ByteSource {
  public:
    explicit PipeSource(Fd fd) : fd_(std::move(fd)) {}
    Result<std::size_t> read(std::span<char> buffer) override {
        return linux::read_some(fd_.get(), buffer);
    }

  private:
    Fd fd_;
};

// Owns nothing but the child's pid. The shell never kills its helper or waits
// for it to end; it collects the exit status whenever the helper does end, so a
// dead helper leaves no zombie behind.
class ChildHandle {
  public:
    explicit ChildHandle(pid_t pid) : pid_(pid) {}
    ~ChildHandle() {
        // The output ends just before the process does; give it a moment.
        for (int i = 0; i < 80; ++i) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR)) return;
            if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // Still running without its output: collected by a thread of its own
        // whenever it ends.
        std::thread([pid = pid_] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    ChildHandle(const ChildHandle&) = delete;
    ChildHandle& operator=(const ChildHandle&) = delete;

  private:
    pid_t pid_;
};

class SpawnActions {
  public:
    SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
    ~SpawnActions() {
        if (ok_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return ok_; }
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
    bool ok_ = false;
};

class SpawnAttr {
  public:
    SpawnAttr() { ok_ = posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttr() {
        if (ok_) posix_spawnattr_destroy(&attr_);
    }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
    bool ok() const { return ok_; }
    posix_spawnattr_t* get() { return &attr_; }

  private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

}  // namespace

Result<flea_host::HelperProcess> spawn_helper(const std::filesystem::path& exe,
                                              const std::vector<std::string>& args) {
    auto to_child = make_pipe();
    if (!to_child) return fail(to_child.error());
    auto from_child = make_pipe();
    if (!from_child) return fail(from_child.error());

    SpawnActions actions;
    SpawnAttr attr;
    if (!actions.ok() || !attr.ok()) return fail("cannot prepare the process start");
    // dup2 clears close-on-exec on the child's copies; every other pipe end,
    // including the parent's, stays closed in the child.
    int rc = posix_spawn_file_actions_adddup2(actions.get(), to_child->read_end.get(), 0);
    if (rc == 0)
        rc = posix_spawn_file_actions_adddup2(actions.get(), from_child->write_end.get(), 1);
    // The child starts with default SIGPIPE handling and an empty mask, whatever
    // the shell's threads have set.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(attr.get(), &pipe_signal);
    if (rc == 0) rc = posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc == 0)
        rc = posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc != 0) return fail(errno_text(rc));

    std::string program = exe.string();
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    // Writes must never hold the shell up when the helper stops reading; only
    // the shell's end is non-blocking (the child reads its own).
    const int flags = ::fcntl(to_child->write_end.get(), F_GETFL);
    if (flags < 0 || ::fcntl(to_child->write_end.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(errno_text(errno));

    pid_t pid = -1;
    rc = posix_spawn(&pid, program.c_str(), actions.get(), attr.get(), argv.data(), environ);
    if (rc != 0) return fail(errno_text(rc));
    to_child->read_end.reset();
    from_child->write_end.reset();

    flea_host::HelperProcess process;
    process.input = std::make_unique<PipeSink>(std::move(to_child->write_end));
    process.output = std::make_unique<PipeSource>(std::move(from_child->read_end));
    process.handles = std::make_shared<ChildHandle>(pid);
    return process;
}

}  // namespace pellora::platform
