#pragma once
// One WinHTTP request on an asynchronous session, each step waited for until one
// deadline. When the deadline passes, the request is closed, which cancels the
// pending step, and the step returns at once: the total time is kept by this code,
// not left to WinHTTP's per-step timeouts (a server that trickles bytes, or never
// closes, outlasts those). No call is made on the request after it is closed, and
// what a late completion writes (the read buffer) lives until WinHTTP lets go of it.
#include <chrono>
#include <memory>
#include <optional>
#include <span>

#include "platform/windows/winhttp_functions.hpp"

namespace pellora::platform::windows {

class TimedRequest {
  public:
    using Clock = std::chrono::steady_clock;

    // Takes over `request`, opened through `http` on a session made with WINHTTP_FLAG_ASYNC.
    TimedRequest(const WinHttpFunctions& http, HINTERNET request, Clock::time_point deadline);
    ~TimedRequest();
    TimedRequest(const TimedRequest&) = delete;
    TimedRequest& operator=(const TimedRequest&) = delete;

    // Each returns ERROR_SUCCESS or the error code of the step; after the
    // deadline, ERROR_WINHTTP_TIMEOUT with timed_out() true.
    DWORD send();
    DWORD receive();
    // The next piece of the body into `piece`; an empty piece is the end.
    DWORD read(std::span<const char>& piece);

    bool timed_out() const { return timed_out_; }
    // For synchronous calls between the steps (headers); null once closed.
    HINTERNET handle() const { return request_; }

    struct Shared;

  private:
    // The error of a step asked for once the request is closed; none otherwise.
    std::optional<DWORD> begin_step();
    // Waits for the step begun by `started` (the call's own result).
    DWORD finish(BOOL started);
    void close();
    // At the deadline: the request is closed and every later step refused.
    void abandon();

    const WinHttpFunctions& http_;
    HINTERNET request_;
    Clock::time_point deadline_;
    std::shared_ptr<Shared> shared_;
    DWORD_PTR context_ = 0;  // a heap copy of shared_, owned by WinHTTP's callbacks
    bool timed_out_ = false;
};

}  // namespace pellora::platform::windows
