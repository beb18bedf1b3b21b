#pragma once
// The whole product on a private X server, for end-to-end tests, latency
// figures and the demo of scripts/run: the dev service (with its page event
// log), the fixture game and the real shell, which starts its helper. Set-up
// failures throw, saying which step failed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/scratch_dir.hpp"
#include "support/xvfb.hpp"

struct _XDisplay;

namespace pellora::test {

using XWindow = unsigned long;  // an X window id, without pulling Xlib's macros in

struct GameCell {
    int x, y, w, h;  // screen pixels
    int center_x() const { return x + w / 2; }
    int center_y() const { return y + h / 2; }
};

class DesktopSession {
  public:
    static constexpr int game_x = 1280;  // the game sits right of the main window

    struct Options {
        std::vector<std::string> items;  // the game's inventory, in order
        std::string flea_json = R"({"enabled": true, "autoHover": true})";
        std::string backdrop = "busy";  // the fixture game's: "busy" or "flat"
        int cell = 63;                  // the stash's pitch, as the game's at 1080 rows
        bool start_shell = true;        // false: only the X server and the game
        std::filesystem::path product = PELLORA_BINARY_DIR "/pellora";
        std::filesystem::path manifest =
            {};  // served as /updater/latest.json; empty: the service's own
        std::filesystem::path downloads = {};  // served under /downloads/; empty: none
        // Where the page event log ("events.jsonl") and the logs of the
        // service, game and shell go; empty: the session's own scratch folder.
        std::filesystem::path log_dir = {};
        // A compositor, so transparent windows show as on a desktop.
        bool compositor = false;
        // Added to the shell's environment.
        std::map<std::string, std::string> shell_env = {};
    };
    explicit DesktopSession(const Options& options);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::map<std::string, GameCell>& cells() const { return cells_; }
    std::filesystem::path config_dir() const;
    std::string shell_errors() const;
    const std::filesystem::path& events_log() const { return events_log_; }
    pid_t shell_pid() const { return shell_ ? shell_->pid() : -1; }
    // The helper the shell started, or -1.
    pid_t helper_pid() const;

    // The dev service's log of what the pages received ("page", "event",
    // "payload", "time" in milliseconds since the epoch).
    std::vector<nlohmann::json> log() const;
    std::optional<nlohmann::json> find(
        std::size_t from, const std::function<bool(const nlohmann::json&)>& match) const;
    std::optional<nlohmann::json> wait_entry(
        std::size_t from, const std::function<bool(const nlohmann::json&)>& match,
        std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // ---- the X server, as a person's hands and eyes ----
    XWindow window_named(const std::string& name) const;
    bool viewable(XWindow w) const;
    std::pair<int, int> position(XWindow w) const;
    std::pair<int, int> size(XWindow w) const;
    void make_active(XWindow w);
    void move(int x, int y);
    // A left click at window-relative (x, y), after giving the window the input focus.
    void click(XWindow w, int x, int y);
    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    // The whole screen as a PNG file.
    void save_screenshot(const std::filesystem::path& png) const;

    // What the game reported since the last call ("tooltip X Y W H NAME" lines).
    std::vector<std::string> game_reports();

    static bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit);

  private:
    std::unique_ptr<Xvfb> xvfb_;
    _XDisplay* display_ = nullptr;
    ScratchDir dir_{"session"};
    std::filesystem::path log_dir_, events_log_;
    std::unique_ptr<ChildProcess> compositor_, service_, game_, shell_;
    std::map<std::string, GameCell> cells_;
};

}  // namespace pellora::test
