#include "platform/windows/winhttp_request_windows.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace pellora::platform::windows {

struct TimedRequest::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool completed = false;  // the step begun last
    DWORD error = ERROR_SUCCESS;
    DWORD bytes = 0;
    std::array<char, 64 * 1024> buffer{};
};

namespace {

using SharedPtr = std::shared_ptr<TimedRequest::Shared>;

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    if (!context) return;
    auto* owner = reinterpret_cast<SharedPtr*>(context);
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
        // The last callback of the request: the shared state may go now.
        const SharedPtr last(std::move(*owner));
        delete owner;
        return;
    }
    TimedRequest::Shared& shared = **owner;
    {
        const std::lock_guard lock(shared.mutex);
        switch (status) {
            case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
                break;
            case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
                shared.bytes = *static_cast<const DWORD*>(info);
                break;
            case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
                shared.bytes = length;
                break;
            case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
                shared.error = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
                break;
            default:
                return;
        }
        shared.completed = true;
    }
    shared.changed.notify_all();
}

}  // namespace

TimedRequest::TimedRequest(const WinHttpFunctions& http, HINTERNET request,
                           Clock::time_point deadline)
    : http_(http), request_(request), deadline_(deadline), shared_(std::make_shared<Shared>()) {
    if (!request_) return;
    auto* owner = new SharedPtr(shared_);
    context_ = reinterpret_cast<DWORD_PTR>(owner);
    const bool set =
        http_.set_option(request_, WINHTTP_OPTION_CONTEXT_VALUE, &context_, sizeof(context_)) &&
        http_.set_status_callback(
            request_, on_status,
            WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
            0) != WINHTTP_INVALID_STATUS_CALLBACK;
    if (!set) {
        // No callback will ever own it; the steps fail on the closed request.
        DWORD_PTR none = 0;
        http_.set_option(request_, WINHTTP_OPTION_CONTEXT_VALUE, &none, sizeof(none));
        delete owner;
        context_ = 0;
        http_.close_handle(request_);
        request_ = nullptr;
    }
}

TimedRequest::~TimedRequest() {
    close();
}

void TimedRequest::close() {
    if (request_) http_.close_handle(std::exchange(request_, nullptr));
}

void TimedRequest::abandon() {
    timed_out_ = true;
    close();  // cancels the pending step, if any
}

DWORD TimedRequest::finish(BOOL started) {
    if (!started) return GetLastError();
    std::unique_lock lock(shared_->mutex);
    if (!shared_->changed.wait_until(lock, deadline_, [this] { return shared_->completed; })) {
        lock.unlock();
        // A late completion of the step only touches shared_.
        abandon();
        return ERROR_WINHTTP_TIMEOUT;
    }
    return shared_->error;
}

std::optional<DWORD> TimedRequest::begin_step() {
    // Steps that each complete at once (a server that trickles) still end here.
    if (request_ && Clock::now() >= deadline_) abandon();
    if (!request_) return timed_out_ ? ERROR_WINHTTP_TIMEOUT : ERROR_INVALID_HANDLE;
    // A step may complete inside its own call, on this thread: reset before it.
    const std::lock_guard lock(shared_->mutex);
    shared_->completed = false;
    shared_->error = ERROR_SUCCESS;
    shared_->bytes = 0;
    return std::nullopt;
}

DWORD TimedRequest::send() {
    if (const auto closed = begin_step()) return *closed;
    return finish(http_.send_request(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                     WINHTTP_NO_REQUEST_DATA, 0, 0, context_));
}

DWORD TimedRequest::receive() {
    if (const auto closed = begin_step()) return *closed;
    return finish(http_.receive_response(request_, nullptr));
}

// What is there first, then only that much: a read of more can wait to fill its
// buffer (Wine's does, inside the call itself, however long a trickle takes).
DWORD TimedRequest::read(std::span<const char>& piece) {
    piece = {};
    if (const auto closed = begin_step()) return *closed;
    if (const DWORD error = finish(http_.query_data_available(request_, nullptr));
        error != ERROR_SUCCESS)
        return error;
    const DWORD available = std::min<DWORD>(shared_->bytes, DWORD(shared_->buffer.size()));
    if (available == 0) return ERROR_SUCCESS;  // the end of the body
    if (const auto closed = begin_step()) return *closed;
    const DWORD error =
        finish(http_.read_data(request_, shared_->buffer.data(), available, nullptr));
    if (error == ERROR_SUCCESS) piece = {shared_->buffer.data(), shared_->bytes};
    return error;
}

}  // namespace pellora::platform::windows
