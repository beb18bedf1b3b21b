#include "platform/linux/posix_util.hpp"

#include <unistd.h>

#include <cstring>

namespace pellora::platform::linux {

int Fd::close() {
    return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1));
}

std::string errno_text(int code) {
    return std::strerror(code);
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

Result<std::size_t> read_some(int fd, std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return fail(errno_text());
    }
}

}  // namespace pellora::platform::linux
