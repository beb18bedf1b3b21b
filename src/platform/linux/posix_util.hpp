#pragma once
// Small shared pieces of the Linux backend: an owning file descriptor, the
// system's text for an error number, and reads and writes that go on after a
// signal interrupts them.
#include <cerrno>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace pellora::platform::linux {

// Owns one file descriptor; a negative one is none.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes it now, with the close's own result: a deferred write error can show up only here.
    int close();
    void reset() { (void)close(); }

  private:
    int fd_ = -1;
};

// The system's text for `code`.
std::string errno_text(int code = errno);

// Writes every byte to a blocking `fd`.
Result<> write_all(int fd, std::string_view bytes);

// Reads what `fd` has, up to the buffer's size; 0 at its end.
Result<std::size_t> read_some(int fd, std::span<char> buffer);

}  // namespace pellora::platform::linux
