#pragma once
// One window of a web engine as the shell core drives it: the window
// operations and the two ways into its page, and what it reports back.
// Loop thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.hpp"
#include "base/result.hpp"
#include "desktop/window.hpp"

namespace pellora::webview {

class EngineWindow {
  public:
    virtual ~EngineWindow() = default;

    virtual desktop::Size inner_size_physical() const = 0;
    // The inner size in physical pixels the window is given; `size` is positive.
    virtual Result<desktop::Size> set_inner_size_logical(desktop::Size size) = 0;
    virtual Result<> move_physical(Point top_left) = 0;
    virtual Result<> show_without_focus() = 0;
    virtual void hide() = 0;
    virtual Result<> set_always_on_top(bool on) = 0;
    virtual Result<> set_click_through(bool on) = 0;
    // Runs `script` in the page's own world.
    virtual Result<> evaluate_script(std::string_view script) = 0;
    // Hands one bridge message (JSON text) to the bridge of the window's page.
    // `taken`, when given, runs on the loop thread once the page has taken it,
    // or cannot any more; it may run after the window is gone.
    virtual Result<> post_to_page(const std::string& message_json, std::function<void()> taken) = 0;
};

// Sends a reply message back to the document whose message it answers. Loop
// thread only; harmless once that document or its window is gone.
using PageAnswer = std::function<void(const std::string& message_json)>;

// What a window reports to the core. Each call may destroy the window
// (window_destroyed always does).
class WindowEvents {
  public:
    virtual void page_loaded(const std::string& label) = 0;
    // A message the page's bridge posted. `origin` is the engine's word for the
    // posting document ("scheme://host[:port]", "null" for opaque ones).
    virtual void page_message(const std::string& label, std::string origin,
                              std::string_view message_json, PageAnswer answer) = 0;
    // Whether the window's top-level document may go to `url`.
    virtual bool may_navigate(const std::string& label, std::string_view url) = 0;
    // The page of `page_url` asked for a new window showing `url`; the engine
    // makes none, whatever the answer.
    virtual void new_window_requested(const std::string& label, std::string_view url,
                                      std::string_view page_url, bool user_initiated) = 0;
    // The engine cannot give the window its page.
    virtual void engine_failed(const std::string& label, const std::string& error) = 0;
    virtual void window_destroyed(const std::string& label) = 0;

  protected:
    ~WindowEvents() = default;
};

// What a backend needs to make one window.
struct WindowSetup {
    const desktop::WindowOptions& options;
    // Origins whose documents may call from this window, for an engine that can
    // refuse the others before the shell reads them; none: the shell decides each call.
    std::optional<std::vector<std::string>> calling_origins;
    // Runs at the start of every document, in every frame.
    std::string_view bridge_script;
    WindowEvents& events;
};

}  // namespace pellora::webview
