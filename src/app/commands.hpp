#pragma once
// The page commands: the grant check, selection by exact name, strict argument
// decoding, then the command itself. Runs on the event-loop thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/config.hpp"
#include "desktop/shell.hpp"
#include "wire/settings.hpp"

namespace pellora::app {

// The updater's page commands, main window only.
inline constexpr std::string_view updater_command_prefix = "updater:";

struct PageCommands {
    std::function<desktop::CommandOutcome(const std::string& url)> open_external;
    std::function<desktop::CommandOutcome()> flea_get_settings;
    std::function<desktop::CommandOutcome(const flea::FleaSettings&)> flea_set_settings;
    std::function<desktop::CommandOutcome()> flea_scan_now;
    std::function<desktop::CommandOutcome()> flea_overlay_hide;
    std::function<desktop::CommandOutcome(std::string_view calling_window, std::uint32_t width,
                                          std::uint32_t height)>
        flea_overlay_resize;
    std::function<desktop::CommandOutcome(bool interactive)> flea_overlay_set_interactive;
    // `name` without the prefix: check, download, install, download_and_install.
    // These take long, so they answer through `reply`.
    std::function<void(std::string_view name, const nlohmann::json& args,
                       const desktop::Reply& reply)>
        updater;
};

class CommandDispatcher {
  public:
    CommandDispatcher(desktop::Grants grants, PageCommands commands)
        : grants_(std::move(grants)), commands_(std::move(commands)) {}

    void dispatch(const desktop::CommandCall& call, const desktop::Reply& reply) const;

  private:
    desktop::CommandOutcome run_page_command(const desktop::CommandCall& call) const;

    desktop::Grants grants_;
    PageCommands commands_;
};

}  // namespace pellora::app
