#pragma once
// desktop::Shell on GTK 3 + WebKitGTK: windows by label, the bridge's checks,
// events to listening pages, and the hand-over to the event-loop thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <glib.h>

#include "desktop/bridge_rules.hpp"
#include "desktop/shell.hpp"
#include "platform/linux/webview_loop.hpp"
#include "platform/linux/webview_window.hpp"
#include "platform/webview_shell.hpp"
#include "platform/window_registry.hpp"

namespace pellora::platform::gtk {

struct MainLoopUnref {
    void operator()(GMainLoop* loop) const {
        if (loop) g_main_loop_unref(loop);
    }
};

class GtkShell final : public desktop::Shell {
  public:
    // Construct and use on the thread that runs the loop.
    GtkShell(const ShellConfig& config, const desktop::ShellHooks& hooks);
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

    // Creates the configured windows, runs the start-up hook and then the loop.
    Result<> run();

    Result<> create_window(const desktop::WindowOptions& options) override;
    bool has_window(std::string_view label) override;
    Result<> destroy_window(std::string_view label) override;
    std::optional<desktop::Size> inner_size_physical(std::string_view label) override;
    Result<> set_inner_size_logical(std::string_view label, desktop::Size size) override;
    Result<> move_physical(std::string_view label, Point top_left) override;
    Result<> show_without_focus(std::string_view label) override;
    Result<> hide(std::string_view label) override;
    Result<> set_always_on_top(std::string_view label, bool on) override;
    Result<> set_click_through(std::string_view label, bool on) override;
    std::optional<Rect> monitor_containing(Point physical) override;
    std::optional<Rect> primary_monitor() override;
    Result<> evaluate_script(std::string_view label, std::string_view script) override;

    Result<> emit_all(std::string_view event, const std::string& payload_json) override;
    Result<> emit_to(std::string_view label, std::string_view event,
                     const std::string& payload_json) override;
    void run_on_loop(std::function<void()> task) override;
    bool on_loop_thread() const override;
    void exit() override;

  private:
    Result<> emit(std::optional<std::string> label, std::string_view event,
                  const std::string& payload_json);
    void deliver(const std::optional<std::string>& label, const std::string& event,
                 const std::string& script);
    void on_invoke(const std::string& label, std::string_view posted, ScriptReply reply);
    void answer_waiting(std::uint64_t id, const std::string& text);
    void on_destroyed(const std::string& label);
    void quit();

    const ShellConfig& config_;
    const desktop::ShellHooks& hooks_;
    desktop::Grants grants_;
    desktop::bridge::EventListeners listeners_;
    WindowEvents window_events_;
    WindowRegistry<WebviewWindow> windows_;
    std::shared_ptr<LoopQueue> queue_ = std::make_shared<LoopQueue>();
    std::unique_ptr<GMainLoop, MainLoopUnref> loop_{g_main_loop_new(nullptr, FALSE)};
    std::thread::id loop_thread_ = std::this_thread::get_id();
    // Calls whose answer has not come yet, by a number of their own.
    std::map<std::uint64_t, ScriptReply> waiting_;
    std::uint64_t next_waiting_ = 1;
    std::atomic<bool> exit_requested_ = false;
};

}  // namespace pellora::platform::gtk
