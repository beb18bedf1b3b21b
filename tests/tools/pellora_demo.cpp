// The demo of `scripts/run --demo`: the same private desktop session the
// end-to-end tests drive (tests/support/desktop_session.hpp), with a compositor,
// the fixture game showing every item of tests/data/item_names.txt and the
// app. The pointer rests on the item nearest the middle of the game that the
// overlay page's catalogue knows, until the flea tooltip shows it; then the
// screen is saved.
//   pellora_demo OUT_DIR   screenshot and logs go to OUT_DIR; status 0 when shown
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/catalogue_rows.hpp"
#include "support/desktop_session.hpp"

namespace pellora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* overlay_title = "Pellora flea tooltip";
constexpr int attempts = 5;

void say(const std::string& text) {
    std::printf("pellora_demo: %s\n", text.c_str());
    std::fflush(stdout);
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') lines.push_back(line);
    return lines;
}

struct Item {
    std::string name;
    int x = 0, y = 0;
};

Item pick_item(const DesktopSession& session) {
    const auto known = catalogue_short_names();
    const int middle_x = DesktopSession::game_x + 640, middle_y = 540;
    Item best;
    long best_distance = std::numeric_limits<long>::max();
    for (const auto& [name, cell] : session.cells()) {
        if (!known.contains(name)) continue;
        const long dx = cell.center_x() - middle_x, dy = cell.center_y() - middle_y;
        if (dx * dx + dy * dy < best_distance) {
            best_distance = dx * dx + dy * dy;
            best = {name, cell.center_x(), cell.center_y()};
        }
    }
    if (best.name.empty()) throw std::runtime_error("none of the game's items is in the catalogue");
    return best;
}

bool is_event(const json& entry, const char* name) {
    return entry.value("event", "") == name;
}

// What came of a rest that showed nothing, in words.
std::string rest_outcome(const DesktopSession& session, std::size_t from, const Item& item,
                         const std::vector<std::string>& game_reports) {
    bool drawn = false;
    for (const auto& line : game_reports)
        drawn = drawn || (line.starts_with("tooltip ") && line.ends_with(" " + item.name));
    if (!drawn) return "the game drew no tooltip";
    if (const auto error =
            session.find(from, [](const json& e) { return is_event(e, "flea:error"); }))
        return "the helper answered " + (*error)["payload"].value("kind", "?");
    if (session.find(from, [](const json& e) { return is_event(e, "flea:scan"); }))
        return "a scan arrived, no overlay";
    if (session.find(from, [](const json& e) { return is_event(e, "flea:hide"); }))
        return "the helper found no tooltip";
    return "no scan";
}

// Rests on the item, coming in from well outside the leave distance as a hand
// does; rests that came before the helper was ready are made again.
std::optional<json> hover_until_shown(DesktopSession& session, const Item& item,
                                      std::size_t& from) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        from = session.log().size();
        session.game_reports();
        session.move(item.x + 150, item.y + 120);
        std::this_thread::sleep_for(100ms);
        session.move(item.x + 10, item.y + 5);
        std::this_thread::sleep_for(50ms);
        session.move(item.x, item.y);
        std::optional<json> shown;
        const bool up = DesktopSession::wait_for(
            [&] {
                shown =
                    session.find(from, [](const json& e) { return is_event(e, "overlay:shown"); });
                return shown && session.viewable(session.window_named(overlay_title));
            },
            10s);
        if (up) return shown;
        say("no overlay yet (attempt " + std::to_string(attempt) + ": " +
            rest_outcome(session, from, item, session.game_reports()) + "); hovering again");
    }
    return std::nullopt;
}

int run(const fs::path& out) {
    fs::create_directories(out);
    for (const char* old : {"events.jsonl", "pellora.log", "game.log", "serve.log", "xcompmgr.log",
                            "pellora-demo.png"})
        fs::remove(out / old);
    // Nothing of the caller's desktop reaches the private one.
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("TESSDATA_PREFIX");
    ::setenv("NO_AT_BRIDGE", "1", 1);

    DesktopSession::Options options;
    options.items = lines_of(PELLORA_SOURCE_DIR "/tests/data/item_names.txt");
    options.flea_json = R"({"enabled": true, "autoHover": true, "hoverDelayMs": 180})";
    options.log_dir = out;
    options.compositor = true;
    say("starting the dev service, a private X server, the fixture game and the app "
        "(the language data comes from the dev service)");
    DesktopSession session(options);
    const Item item = pick_item(session);
    say("the app's pages are up; resting the pointer on \"" + item.name + "\" at " +
        std::to_string(item.x) + "," + std::to_string(item.y));

    std::size_t from = 0;
    const auto shown = hover_until_shown(session, item, from);
    if (!shown) {
        say("the flea tooltip did not appear (see " + (out / "pellora.log").string() + " and " +
            session.events_log().string() + ")");
        return 1;
    }
    // The page fits its window to the card; the picture comes after.
    session.wait_entry(
        from, [](const json& e) { return is_event(e, "overlay:resized"); }, 5s);
    std::this_thread::sleep_for(500ms);
    const fs::path picture = out / "pellora-demo.png";
    session.save_screenshot(picture);
    say("the flea tooltip is up beside the pointer on \"" + item.name + "\" (it shows " +
        (*shown)["payload"]["item"].dump() + ")");
    say("screenshot: " + picture.string());
    return 0;
}

}  // namespace
}  // namespace pellora::test

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellora_demo OUT_DIR\n");
        return 2;
    }
    try {
        return pellora::test::run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pellora_demo: %s (logs in %s)\n", e.what(), argv[1]);
        return 1;
    }
}
