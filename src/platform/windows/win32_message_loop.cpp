#include "platform/windows/win32_message_loop.hpp"

#include "platform/windows/win32_util.hpp"

namespace pellora::platform::windows {

namespace {

constexpr UINT run_tasks_message = WM_APP + 1;
constexpr const wchar_t* class_name = L"PelloraLoopTasks";

}  // namespace

MessageLoop::MessageLoop() {
    register_window_class(class_name);
    window_ = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageLoop::procedure));
}

MessageLoop::~MessageLoop() {
    tasks_->close();
    if (window_) DestroyWindow(window_);
}

bool MessageLoop::Poster::operator()(std::function<void()> task) const {
    // A closed queue drops the task before the window, perhaps gone, is touched.
    const auto posted = tasks_->post(std::move(task));
    // A full message queue refuses the wake-up; the next task tries again.
    if (posted == webview::TaskQueue::Posted::needs_wake && window_ &&
        !PostMessageW(window_, run_tasks_message, 0, 0))
        tasks_->wake_failed();
    return posted != webview::TaskQueue::Posted::dropped && window_;
}

void MessageLoop::run() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void MessageLoop::quit() {
    PostQuitMessage(0);
}

LRESULT CALLBACK MessageLoop::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == run_tasks_message) {
        if (auto* loop = reinterpret_cast<MessageLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            loop->tasks_->run_pending();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace pellora::platform::windows
