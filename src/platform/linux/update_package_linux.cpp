// The update package on Linux: streamed into a file beside the executable it
// replaces, so that installing it is one rename on the same file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>
#include <utility>

#include "platform/linux/posix_util.hpp"
#include "platform/linux/update_package_linux.hpp"

namespace pellora::platform::linux {
namespace {

// A name no file has now, for a link or a file of our own in `folder`.
std::filesystem::path unused_name(const std::filesystem::path& folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = ".pellora-update.";
    for (int i = 0; i < 16; ++i) name += digits[random() % 16];
    return folder / name;
}

class LinuxPackageFile final : public PackageFile {
  public:
    // Unnamed until it is installed, where the file system can; else a new
    // file of its own name.
    static Result<std::unique_ptr<LinuxPackageFile>> create(const std::filesystem::path& folder) {
        Fd unnamed(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0700));
        if (unnamed.get() >= 0)
            return std::unique_ptr<LinuxPackageFile>(
                new LinuxPackageFile(std::move(unnamed), folder, std::nullopt));
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail("creating a file in " + folder.string() + ": " + errno_text());
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto name = unused_name(folder);
            Fd named(
                ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0700));
            if (named.get() >= 0)
                return std::unique_ptr<LinuxPackageFile>(
                    new LinuxPackageFile(std::move(named), folder, std::move(name)));
            if (errno != EEXIST) return fail("creating " + name.string() + ": " + errno_text());
        }
        return fail("creating a file in " + folder.string() + ": every name is taken");
    }

    ~LinuxPackageFile() override {
        if (name_ && !installed_) ::unlink(name_->c_str());
    }

    Result<> append(std::string_view bytes) override {
        if (sealed_) return fail("the package is sealed");
        if (auto written = write_all(fd_.get(), bytes); !written)
            return fail("writing the package: " + written.error());
        return {};
    }

    Result<> seal() override {
        if (::fsync(fd_.get()) != 0) return fail("writing the package: " + errno_text());
        sealed_ = true;
        return {};
    }

    Result<> read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
        if (!sealed_) return fail("the package is not sealed");
        std::array<std::uint8_t, 64 * 1024> buffer;
        for (off_t offset = 0;;) {
            const ssize_t n = ::pread(fd_.get(), buffer.data(), buffer.size(), offset);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail("reading the package: " + errno_text());
            if (n == 0) return {};
            piece({buffer.data(), static_cast<std::size_t>(n)});
            offset += n;
        }
    }

    Result<> replace(const std::filesystem::path& target) {
        if (!sealed_) return fail("the package is not sealed");
        if (target.parent_path() != folder_)
            return fail("the package was not made beside " + target.string());
        if (::fchmod(fd_.get(), 0755) != 0) return fail("writing the package: " + errno_text());
        std::filesystem::path placed;
        if (name_) {
            placed = *name_;
        } else {
            // An unnamed file gets a name only now, when nothing changes it any more.
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            for (int attempt = 0;; ++attempt) {
                placed = unused_name(folder_);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, placed.c_str(), AT_SYMLINK_FOLLOW) ==
                    0)
                    break;
                if (errno != EEXIST || attempt == 100)
                    return fail("naming the package beside " + target.string() + ": " +
                                errno_text());
            }
        }
        if (::rename(placed.c_str(), target.c_str()) != 0) {
            const int error = errno;
            if (!name_) ::unlink(placed.c_str());
            return fail("replacing " + target.string() + ": " + errno_text(error));
        }
        installed_ = true;
        // Make the rename itself durable.
        const Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) ::fsync(dir.get());
        return {};
    }

  private:
    LinuxPackageFile(Fd fd, std::filesystem::path folder, std::optional<std::filesystem::path> name)
        : fd_(std::move(fd)), folder_(std::move(folder)), name_(std::move(name)) {}

    Fd fd_;
    std::filesystem::path folder_;
    std::optional<std::filesystem::path> name_;  // none: unnamed (O_TMPFILE)
    bool sealed_ = false;
    bool installed_ = false;
};

// Writable by this user's effective ids; the system's text when not.
Result<> writable(const std::filesystem::path& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return fail(path.string() + " is not writable by this user (" + errno_text() + ")");
}

}  // namespace

Result<std::unique_ptr<PackageFile>> create_package_file_in(const std::filesystem::path& folder) {
    auto made = LinuxPackageFile::create(folder);
    if (!made) return fail(made.error());
    return std::unique_ptr<PackageFile>(std::move(*made));
}

Result<> replace_executable(const std::filesystem::path& target, PackageFile& package) {
    auto* own = dynamic_cast<LinuxPackageFile*>(&package);
    if (!own) return fail("not a package file of this platform");
    return own->replace(target);
}

Result<> can_replace_executable(const std::filesystem::path& executable) {
    if (auto folder = writable(executable.parent_path()); !folder) return folder;
    return writable(executable);
}

}  // namespace pellora::platform::linux

namespace pellora::platform {

Result<std::unique_ptr<PackageFile>> create_package_file() {
    const auto executable = running_executable();
    if (!executable) return fail("cannot find the running executable");
    return linux::create_package_file_in(executable->parent_path());
}

Result<> can_install_update() {
    const auto executable = running_executable();
    if (!executable) return fail("cannot find the running executable");
    return linux::can_replace_executable(*executable);
}

}  // namespace pellora::platform
