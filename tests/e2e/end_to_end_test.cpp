// The whole product on a private X server: the dev service, the fixture game,
// the real shell and the helper it starts. What the pages receive and show
// comes back through the dev service's event log.
#include <gtest/gtest.h>
// After gtest: Xlib's headers define None and Bool as macros.
#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/desktop_session.hpp"
#include "support/files.hpp"

namespace pellora::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Item names whose game tooltips the detection finds (see the recognition tests).
const std::vector<std::string> items = {"Can of condensed milk", "KEKTAPE duct tape",
                                        "Physical Bitcoin", "Roler Submariner gold wrist watch",
                                        "Horse figurine"};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = std::make_unique<DesktopSession>(DesktopSession::Options{items});
    }

    std::pair<int, int> center(const std::string& name) const {
        const auto& c = session_->cells().at(name);
        return {c.center_x(), c.center_y()};
    }
    void hotkey_scan() {
        session_->key(XK_Control_R, true);
        session_->tap(XK_F1);
        session_->key(XK_Control_R, false);
    }

    // The overlay page got a scan from `source` at the cursor, showed `name`,
    // and the overlay window stands beside the cursor.
    void expect_shown(std::size_t from, const std::string& name, int cx, int cy,
                      const std::string& source) {
        const auto scan = session_->wait_entry(from, [&](const json& e) {
            return e["event"] == "flea:scan" && e["payload"]["source"] == source;
        });
        ASSERT_TRUE(scan) << "no " << source << " scan of " << name << "; shell said "
                          << session_->shell_errors();
        EXPECT_EQ((*scan)["page"], "/overlay/flea");
        EXPECT_EQ((*scan)["payload"]["cursor"], json::array({cx, cy}));
        EXPECT_FALSE((*scan)["payload"]["fallback"].get<bool>());
        const auto id = (*scan)["payload"]["id"];
        const auto shown = session_->wait_entry(from, [&](const json& e) {
            return e["event"] == "overlay:shown" && e["payload"]["id"] == id;
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ((*shown)["payload"]["item"], name) << (*scan)["payload"]["text"];
        const auto overlay = session_->window_named("Pellora flea tooltip");
        EXPECT_TRUE(session_->viewable(overlay));
        EXPECT_EQ(session_->position(overlay), std::make_pair(cx + 36, cy + 36));
        // The window takes the size the page last asked for to fit its card.
        std::pair<int, int> asked{}, got{};
        const bool fits = DesktopSession::wait_for(
            [&] {
                const auto log = session_->log();
                const auto last = std::find_if(log.rbegin(), log.rend(), [](const json& e) {
                    return e["event"] == "overlay:resized";
                });
                if (last == log.rend()) return false;
                asked = {(*last)["payload"]["width"], (*last)["payload"]["height"]};
                return (got = session_->size(overlay)) == asked;
            },
            20s);  // a resize round trip is slow under the sanitizers on 2 cores
        EXPECT_TRUE(fits) << "asked " << asked.first << "x" << asked.second << ", window is "
                          << got.first << "x" << got.second;
    }

    static constexpr auto hover_scan_limit = std::chrono::seconds(8);

    // Rests on `name` and returns where the pointer rested when a hover scan was
    // shown. The game draws its tooltip a moment after the pointer arrives; on a
    // loaded machine a scan can beat it, so a miss is followed by a new rest a few
    // pixels on (still inside the item) as a person's hand would make.
    std::pair<int, int> hover(const std::string& name, std::size_t& from, int dx = 0) {
        auto [cx, cy] = center(name);
        cx += dx;
        for (int attempt = 0; attempt < 3; ++attempt, cx += 9) {
            from = session_->log().size();
            session_->move(cx, cy);
            const int x = cx, y = cy;
            if (session_->wait_entry(
                    from,
                    [&](const json& e) {
                        return e["event"] == "flea:scan" &&
                               e["payload"]["cursor"] == json::array({x, y});
                    },
                    hover_scan_limit)) {
                break;
            }
        }
        return {cx, cy};
    }

    std::unique_ptr<DesktopSession> session_;
};

TEST_F(EndToEnd, HoverAndHotkeyScansShowTheRightItemBesideTheCursor) {
    for (const auto& name : {items[0], items[2], items[4]}) {
        SCOPED_TRACE(name);
        std::size_t from = 0;
        const auto [cx, cy] = hover(name, from);
        expect_shown(from, name, cx, cy, "hover");
    }
    EXPECT_FALSE(session_->find(0, [](const json& e) {
        return e["page"] == "/" && e["event"] == "flea:scan";
    })) << "flea:scan is for the overlay page only";

    // A second rest while the overlay is shown reads the game's tooltip again,
    // not the overlay, and the overlay moves along.
    {
        std::size_t from = 0;
        const auto [cx, cy] = hover(items[4], from, 20);
        expect_shown(from, items[4], cx, cy, "hover");
    }

    // Moving away hides it.
    {
        const auto from = session_->log().size();
        session_->move(DesktopSession::game_x + 600, 900);
        EXPECT_TRUE(session_->wait_entry(from, [](const json& e) {
            return e["page"] == "/overlay/flea" && e["event"] == "flea:hide";
        }));
        EXPECT_TRUE(DesktopSession::wait_for(
            [&] { return !session_->viewable(session_->window_named("Pellora flea tooltip")); },
            10s));
    }

    // Hotkey scans: right Ctrl + F1 over an item.
    for (const auto& name : {items[1], items[3]}) {
        SCOPED_TRACE(name);
        std::size_t from = 0;
        const auto [cx, cy] = hover(name, from);
        expect_shown(from, name, cx, cy, "hover");
        from = session_->log().size();
        hotkey_scan();
        expect_shown(from, name, cx, cy, "hotkey");
    }
}

TEST_F(EndToEnd, HoverSwitchedOffOnTheMainPageStopsHoverScans) {
    const auto main_window = session_->window_named("Pellora");
    ASSERT_TRUE(session_->viewable(main_window));
    const auto from = session_->log().size();
    // As a person would: bring the main window forward, untick the hover box, save.
    session_->click(main_window, 700, 20);  // the page header: nothing to follow there
    session_->tap(XK_Tab);
    session_->tap(XK_Tab);
    session_->tap(XK_space);
    // Past the scan-key field (it takes the next key as the scan key, but not Tab; the
    // delay field is off with hover) and the position list, to an offset field,
    // where Return saves the form.
    session_->tap(XK_Tab);
    session_->tap(XK_Tab);
    session_->tap(XK_Tab);
    session_->tap(XK_Return);
    const auto settings = session_->wait_entry(
        from, [](const json& e) { return e["page"] == "/" && e["event"] == "flea:settings"; });
    ASSERT_TRUE(settings) << "the main page's save did not reach the pages";
    EXPECT_EQ((*settings)["payload"]["autoHover"], false);
    EXPECT_EQ((*settings)["payload"]["enabled"], true);
    const std::string saved = test::read_file(session_->config_dir() / "flea.json");
    EXPECT_NE(saved.find("\"autoHover\": false"), std::string::npos) << saved;

    session_->make_active(session_->window_named("EscapeFromTarkov"));
    const auto [cx, cy] = center(items[0]);
    const auto rest = session_->log().size();
    session_->move(cx, cy);
    // As long as a hover scan is given to show when hover is on.
    std::this_thread::sleep_for(hover_scan_limit);
    EXPECT_FALSE(session_->find(rest, [](const json& e) { return e["event"] == "flea:scan"; }))
        << "hover is off: resting must not scan";

    hotkey_scan();
    expect_shown(rest, items[0], cx, cy, "hotkey");
}

}  // namespace
}  // namespace pellora::test
