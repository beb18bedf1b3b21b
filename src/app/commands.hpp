#pragma once
// The page commands as one table of rows (name, grant, what it does), built
// once; the dispatcher selects the row by exact name, checks its grant and runs
// it on the event-loop thread. Rows decode their arguments strictly.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/grants.hpp"
#include "desktop/shell.hpp"
#include "wire/settings.hpp"

namespace pellora::app {

// Who calls has been checked before a call reaches the table (the page
// bridge's one caller check, webview/bridge_rules.hpp); a row's grant narrows it.
enum class Grant {
    core,     // every caller the bridge lets through: the main window and the overlay
    updater,  // the main window only
};

struct PageCommand {
    std::string_view name;
    Grant grant;
    // Answers through `reply`, at once or later from another thread.
    std::function<void(desktop::Shell& shell, const desktop::CommandCall& call,
                       const desktop::Reply& reply)>
        run;
};

class CommandTable {
  public:
    explicit CommandTable(std::vector<PageCommand> rows) : rows_(std::move(rows)) {}

    void dispatch(desktop::Shell& shell, const desktop::CommandCall& call,
                  const desktop::Reply& reply) const;

  private:
    std::vector<PageCommand> rows_;
};

// One call's arguments, each decoded strictly; a failure names the command and the key.
class CallArgs {
  public:
    explicit CallArgs(const desktop::CommandCall& call) : call_(call) {}

    Result<std::string> string(const char* key) const;
    Result<bool> boolean(const char* key) const;
    Result<std::uint32_t> u32(const char* key) const;
    Result<wire::FleaSettings> settings(const char* key) const;

  private:
    Result<const nlohmann::json*> present(const char* key) const;
    Failure invalid(const char* key, const char* why) const;

    const desktop::CommandCall& call_;
};

}  // namespace pellora::app
