#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/files.hpp"

namespace pellora::platform {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { close(); }
    int get() const { return fd_; }
    // The close's own result: a deferred write error can show up only here.
    int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

std::string errno_text() {
    return std::strerror(errno);
}

Result<> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno_text());
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// A named temporary file is created or truncated; an unnamed one is new.
int open_temporary(std::string& temp, bool named) {
    if (named) return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return ::mkostemp(temp.data(), O_CLOEXEC);
}

// ".<name>.XXXXXX", appended piece by piece: GCC 12 at -O3 takes "." + string for an
// overlapping copy (-Werror=restrict, a false positive) in release builds.
std::string hidden_pattern(const std::filesystem::path& name) {
    std::string pattern = ".";
    pattern += name.string();
    pattern += ".XXXXXX";
    return pattern;
}

}  // namespace

std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options) {
    using Stage = DurableWriteFailure::Stage;
    const bool named = !options.temporary_name.empty();
    std::string temp = (target.parent_path() /
                        (named ? options.temporary_name : hidden_pattern(target.filename())))
                           .string();
    Fd file(open_temporary(temp, named));
    if (file.get() < 0) return DurableWriteFailure{Stage::create, temp, errno_text()};
    const auto failed = [&](Stage stage, std::string error) {
        ::unlink(temp.c_str());
        return DurableWriteFailure{stage, temp, std::move(error)};
    };
    if (auto written = write_all(file.get(), bytes); !written)
        return failed(Stage::write, std::move(written).error());
    if (::fsync(file.get()) != 0) return failed(Stage::write, errno_text());
    if (::fchmod(file.get(), options.executable ? 0755 : 0644) != 0) {
        return failed(Stage::write, errno_text());
    }
    if (file.close() != 0) return failed(Stage::write, errno_text());
    if (::rename(temp.c_str(), target.c_str()) != 0) return failed(Stage::rename, errno_text());
    // Make the rename itself durable.
    Fd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return std::nullopt;
}

Result<> replace_file_durably(const std::filesystem::path& path, std::string_view bytes) {
    const auto failed = write_file_durably(path, bytes, {path.filename().string() + ".tmp", false});
    if (failed) return fail(failed->error);
    return {};
}

}  // namespace pellora::platform
