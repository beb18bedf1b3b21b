#pragma once
// The bridge's decisions, apart from the engine: decoding a call, who may call,
// the shell's own page commands, and event listeners per window.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/command.hpp"
#include "desktop/grants.hpp"
#include "desktop/shell.hpp"

namespace pellora::desktop::bridge {

// A call as the shell's script world posts it: {"origin", "cmd", "args"}.
struct PostedCall {
    std::string origin;
    std::string command;
    nlohmann::json args;
};
// The call, or why it cannot be read.
Result<PostedCall> decode_posted_call(std::string_view text);

// Succeeds when the caller may call; otherwise says why it is refused.
Result<> may_call(const Grants& grants, std::string_view window, std::string_view origin);

// The JSON text the script world turns into a settled promise.
std::string reply_text(const desktop::CommandOutcome& outcome);

// Event names: letters, digits and - / : _ only, so they are safe in any text.
bool valid_event_name(std::string_view name);

// Listeners that pages registered, per window. A page that goes away takes its
// listeners with it (clear).
class EventListeners {
  public:
    std::uint64_t add(const std::string& window, const std::string& event);
    bool remove(const std::string& window, std::uint64_t id);
    void clear(const std::string& window);
    bool listens(const std::string& window, std::string_view event) const;

  private:
    std::uint64_t next_id_ = 1;
    std::map<std::string, std::map<std::uint64_t, std::string>, std::less<>> by_window_;
};

struct AppInfo {
    std::string name;
    std::string version;
};
// The shell's own page commands ("shell:" names). Empty when `call` is not one
// of them: it goes to the application's dispatcher.
std::optional<desktop::CommandOutcome> run_platform_command(const desktop::CommandCall& call,
                                                            EventListeners& listeners,
                                                            const AppInfo& info);

// One call from a page of `window`, checked and run: refused unless the window
// and origin may call, then the shell's own commands, then the application's
// dispatcher. The same path for every engine; `reply` may be answered later.
void answer_call(Shell& shell, const ShellHooks& hooks, const Grants& grants,
                 EventListeners& listeners, const AppInfo& info, const std::string& window,
                 PostedCall call, const Reply& reply);

// Script, for the shell's script world, that hands one event to the page.
// Empty when the payload is not JSON.
std::optional<std::string> delivery_script(std::string_view event, std::string_view payload_json);

}  // namespace pellora::desktop::bridge
