#pragma once
// The bridge's decisions, apart from the engine: who may call, the shell's own
// page commands, and event listeners per window.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/command.hpp"
#include "desktop/grants.hpp"
#include "desktop/shell.hpp"

namespace pellora::webview {

// A call as the engine reports it: the document's origin is the engine's word.
struct PostedCall {
    std::string origin;
    std::string command;
    nlohmann::json args;
};

// Succeeds when the caller may call; otherwise says why it is refused. The one
// check of who calls: before a message is read, and before any command runs.
Result<> may_call(const desktop::Grants& grants, std::string_view window, std::string_view origin);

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
std::optional<desktop::CommandOutcome> run_shell_command(const desktop::CommandCall& call,
                                                         EventListeners& listeners,
                                                         const AppInfo& info);

// One call from a page of `window` that may call (may_call, checked once as the
// message comes in): the shell's own commands, else the application's
// dispatcher. `reply` may be answered later.
void answer_call(desktop::Shell& shell, const desktop::ShellHooks& hooks, EventListeners& listeners,
                 const AppInfo& info, const std::string& window, PostedCall call,
                 const desktop::Reply& reply);

}  // namespace pellora::webview
