#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "platform/files.hpp"
#include "platform/linux/posix_util.hpp"

namespace pellora::platform {
namespace {

using linux::errno_text;
using linux::Fd;

// "<prefix>.XXXXXX", by default ".<name>.XXXXXX"; appended piece by piece: GCC 12 at
// -O3 takes "." + string for an overlapping copy (-Werror=restrict, a false positive).
std::string temporary_pattern(const std::filesystem::path& name, const std::string& prefix) {
    std::string pattern;
    if (prefix.empty()) {
        pattern = ".";
        pattern += name.string();
    } else {
        pattern = prefix;
    }
    pattern += ".XXXXXX";
    return pattern;
}

}  // namespace

std::optional<DurableWriteFailure> write_file_durably(const std::filesystem::path& target,
                                                      std::string_view bytes,
                                                      const DurableWriteOptions& options) {
    using Stage = DurableWriteFailure::Stage;
    std::string temp =
        (target.parent_path() / temporary_pattern(target.filename(), options.temporary_prefix))
            .string();
    // O_CREAT | O_EXCL, as mkostemp opens, fails on any name that exists, a link too.
    Fd file(::mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) return DurableWriteFailure{Stage::create, temp, errno_text()};
    const auto failed = [&](Stage stage, std::string error) {
        ::unlink(temp.c_str());
        return DurableWriteFailure{stage, temp, std::move(error)};
    };
    if (auto written = linux::write_all(file.get(), bytes); !written)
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

Result<std::string> read_regular_file(const std::filesystem::path& file, std::uint64_t max_size) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return fail(errno == ELOOP ? "a symbolic link" : errno_text());
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return fail(errno_text());
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_size) return file_too_large(max_size);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const auto n = linux::read_some(fd.get(), buffer);
        if (!n) return fail(n.error());
        if (*n == 0) return bytes;
        if (*n > max_size - bytes.size()) return file_too_large(max_size);
        bytes.append(buffer.data(), *n);
    }
}

}  // namespace pellora::platform
