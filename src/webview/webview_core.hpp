#pragma once
// The web view shell apart from its engine: windows by label, the page bridge
// (who may call, replies now or later, listeners and events), the bridge page
// script, the loop hand-over, and the shell's life from start to end. A backend
// supplies only what its engine does: making a window (with its operations and
// ways into the page), running and ending the loop, waking it from other
// threads, the monitors, and the few lines of script that post a message.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "desktop/shell.hpp"
#include "webview/bridge_rules.hpp"
#include "webview/engine_window.hpp"
#include "webview/loop_port.hpp"
#include "webview/page_outbox.hpp"
#include "webview/webview_shell.hpp"
#include "webview/window_registry.hpp"

namespace pellora::webview {

// The bridge page script with the engine's way of posting messages put in.
std::string bridge_page_script(std::string_view engine_connect);

class WebviewCore : public desktop::Shell, public WindowEvents {
  public:
    ~WebviewCore() override;
    WebviewCore(const WebviewCore&) = delete;
    WebviewCore& operator=(const WebviewCore&) = delete;

    // Creates the configured windows, runs the start-up hook and then the loop.
    // Fails when a configured window cannot be made or cannot get its page.
    Result<> run();
    // Runs `shell` and keeps it for the rest of the process (see the definition).
    static Result<> run_for_good(std::unique_ptr<WebviewCore> shell);

    // ---- desktop::Windows, the same on every engine ----
    Result<> create_window(const desktop::WindowOptions& options) override;
    bool has_window(std::string_view label) override;
    Result<> destroy_window(std::string_view label) override;
    std::optional<desktop::Size> inner_size_physical(std::string_view label) override;
    Result<desktop::Size> set_inner_size_logical(std::string_view label,
                                                 desktop::Size size) override;
    Result<> move_physical(std::string_view label, Point top_left) override;
    Result<> show_without_focus(std::string_view label) override;
    Result<> hide(std::string_view label) override;
    Result<> set_always_on_top(std::string_view label, bool on) override;
    Result<> set_click_through(std::string_view label, bool on) override;
    Result<> evaluate_script(std::string_view label, std::string_view script) override;
    void run_on_loop(std::function<void()> task) override;
    bool on_loop_thread() const override;
    void exit() override;

    // ---- desktop::EventSink ----
    Result<> emit_all(std::string_view event, const std::string& payload_json) override;
    Result<> emit_to(std::string_view label, std::string_view event,
                     const std::string& payload_json) override;
    Result<> emit_state_to(std::string_view label, std::string_view event,
                           const std::string& payload_json) override;

    // ---- WindowEvents: what the engine's windows report ----
    void page_loaded(const std::string& label) override;
    // The one place a page's message comes in: decoded, checked and answered.
    void page_message(const std::string& label, std::string origin, std::string_view message_json,
                      PageAnswer answer) override;
    bool may_navigate(const std::string& label, std::string_view url) override;
    void new_window_requested(const std::string& label, std::string_view url,
                              std::string_view page_url, bool user_initiated) override;
    void engine_failed(const std::string& label, const std::string& error) override;
    void window_destroyed(const std::string& label) override;

  protected:
    // On the thread that will run the loop. `engine_connect` is the engine's
    // part of the bridge page script.
    WebviewCore(const ShellConfig& config, const desktop::ShellHooks& hooks,
                std::shared_ptr<LoopPort> loop, std::string_view engine_connect);

    // ---- the engine's primitives ----
    virtual Result<std::unique_ptr<EngineWindow>> open_window(const WindowSetup& setup) = 0;
    // Loop thread: runs the loop until quit_loop().
    virtual void run_loop() = 0;
    virtual void quit_loop() = 0;

    const ShellConfig& config() const { return config_; }
    EngineWindow* window(std::string_view label) const { return windows_.find(label); }
    // Ends the bridge and drops the windows; backends call it first in their
    // destructors, so the windows go before the engine objects they use.
    void close();

  private:
    Result<> emit(std::optional<std::string> label, std::string_view event,
                  const std::string& payload_json, PageOutbox::Kind kind);
    void deliver(const std::optional<std::string>& label, const std::string& event,
                 const std::string& message, PageOutbox::Kind kind);
    bool send_to_page(const std::string& label, EngineWindow& window, const std::string& message);
    void page_took(const std::string& label);
    void answer_waiting(std::uint64_t key, const desktop::CommandOutcome& outcome);

    // A call whose answer has not gone out yet.
    struct Waiting {
        std::uint64_t call_id;  // the page's own number for it
        PageAnswer answer;
    };

    const ShellConfig& config_;
    const desktop::ShellHooks& hooks_;
    const AppInfo info_;
    const std::string bridge_script_;
    std::shared_ptr<LoopPort> loop_;
    const std::thread::id loop_thread_ = std::this_thread::get_id();
    EventListeners listeners_;
    WindowRegistry<EngineWindow> windows_;
    // Where each window's top-level page may go: the grants and its own page's origin.
    std::map<std::string, std::vector<std::string>, std::less<>> navigable_;
    std::map<std::uint64_t, Waiting> waiting_;  // by a number of the core's own
    std::map<std::string, PageOutbox, std::less<>> outboxes_;
    std::set<std::string, std::less<>> refused_unread_;  // windows already said so of
    // Gone with the bridge: what an engine reports later finds nothing to do.
    std::shared_ptr<bool> bridge_open_ = std::make_shared<bool>(true);
    std::uint64_t next_waiting_ = 1;
    std::optional<std::string> failure_;
    std::atomic<bool> exit_requested_ = false;
};

}  // namespace pellora::webview
