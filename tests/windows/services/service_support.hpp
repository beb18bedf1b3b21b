#pragma once
// What the Windows tests against loopback servers share: the servers and files that
// tests/wine/services_test.sh hands over in the environment, the shell's standard
// error (where the product reports what failed), and waiting on other threads.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <thread>

#include "support/eventually.hpp"

namespace pellora::test {

// A variable that the wrapper sets. Without it the test cannot run, and says so
// by failing: a test that skips itself here would look like a pass.
inline std::string service_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) {
        throw std::runtime_error(
            std::string(name) +
            " is not set; run this program through tests/wine/services_test.sh");
    }
    return value;
}

// Takes what any thread writes to std::cerr while it lives.
class CapturedStderr {
  public:
    CapturedStderr() : previous_(std::cerr.rdbuf(&buffer_)) {}
    ~CapturedStderr() { std::cerr.rdbuf(previous_); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string text() const {
        std::lock_guard lock(buffer_.mutex);
        return buffer_.text;
    }

  private:
    // Unbuffered, so every write lands here at once, under the lock.
    struct Buffer : std::streambuf {
        int_type overflow(int_type c) override {
            if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
            std::lock_guard lock(mutex);
            text += traits_type::to_char_type(c);
            return c;
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            std::lock_guard lock(mutex);
            text.append(s, static_cast<std::size_t>(n));
            return n;
        }
        mutable std::mutex mutex;
        std::string text;
    };

    Buffer buffer_;
    std::streambuf* previous_;
};

}  // namespace pellora::test
