#include "helper/chord_machine.hpp"
#include "helper/hotkey_threads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "wire/virtual_keys.hpp"

namespace pellora::helper {
namespace {

using wire::TallyAction;

struct Key {
    std::uint32_t vk;
    bool down = true;
};
Key up(std::uint32_t vk) {
    return {vk, false};
}

constexpr std::uint32_t rctrl = wire::vk::right_control;
constexpr std::uint32_t lctrl = wire::vk::left_control;
constexpr std::uint32_t shift = wire::vk::left_shift;
constexpr std::uint32_t f1 = wire::vk::f1;
constexpr std::uint32_t f2 = wire::vk::f2;
constexpr std::uint32_t key_up = wire::vk::up;
constexpr std::uint32_t key_down = wire::vk::down;
constexpr std::uint32_t letter(char c) {
    return wire::vk::letter_a + static_cast<std::uint32_t>(c - 'A');
}
constexpr std::uint32_t digit(int d) {
    return wire::vk::digit_0 + static_cast<std::uint32_t>(d);
}
constexpr std::uint32_t keypad(int d) {
    return wire::vk::numpad_0 + static_cast<std::uint32_t>(d);
}

std::string describe(const HotkeyAction& action) {
    if (std::holds_alternative<ActionScan>(action)) return "scan";
    if (std::holds_alternative<ActionCycle>(action)) return "cycle";
    switch (std::get<ActionTally>(action).action) {
        case TallyAction::add:
            return "tally add";
        case TallyAction::increment:
            return "tally increment";
        case TallyAction::remove_last:
            return "tally removeLast";
        case TallyAction::remove_cheapest:
            return "tally removeCheapest";
    }
    return "?";
}

struct Outputs {
    std::vector<std::string> actions;
    std::vector<std::string> chords;
};

Outputs press(std::uint32_t scan_vk, const std::vector<Key>& keys) {
    auto [chord_tx, chord_rx] = make_channel<wire::ChordEvent>();
    auto [action_tx, action_rx] = make_channel<HotkeyAction>();
    {
        const std::atomic<std::uint32_t> scan_key{scan_vk};
        ChordMachine hook(scan_key, std::move(chord_tx), std::move(action_tx));
        for (const Key& k : keys) hook.on_key(k.vk, k.down);
    }  // the hook held the last senders: both queues end here
    Outputs out;
    while (auto a = action_rx.recv()) out.actions.push_back(describe(*a));
    while (auto c = chord_rx.recv()) out.chords.push_back(wire::format_chord_event(*c));
    return out;
}

// Right Ctrl held over `letter` and then `digits`, released at the end.
std::vector<Key> chord(char letter_key, std::string_view digits) {
    std::vector<Key> keys{{rctrl}, {letter(letter_key)}};
    for (const char d : digits) keys.push_back({digit(d - '0')});
    keys.push_back(up(rctrl));
    return keys;
}

struct ChordCase {
    const char* name;
    std::uint32_t scan_vk;
    std::vector<Key> keys;
    std::vector<std::string> actions;
    std::vector<std::string> chords;
};

TEST(ChordMachine, ChordTable) {
    const ChordCase cases[] = {
        {"F2 without right Ctrl", f1, {{f2}, up(f2)}, {}, {}},
        {"right Ctrl + F2", f1, {{rctrl}, {f2}, up(f2), up(rctrl)}, {"tally add"}, {}},
        {"F2 to F6 in a row",
         f1,
         {{rctrl}, {wire::vk::f2}, {wire::vk::f3}, {wire::vk::f4}, {wire::vk::f5}, {wire::vk::f6}},
         {"tally add", "tally removeLast", "tally increment", "tally removeCheapest", "cycle"},
         {}},
        {"F1 scans with the default key", f1, {{rctrl}, {f1}, up(rctrl)}, {"scan"}, {}},
        {"each press is one scan", f1, {{rctrl}, {f1}, {f1}, {f1}}, {"scan", "scan", "scan"}, {}},
        {"G 0", f1, {{rctrl}, {letter('G')}, {digit(0)}, up(rctrl)}, {}, {"focus G", "all G"}},
        {"G H 7",
         f1,
         {{rctrl}, {letter('G')}, {letter('H')}, {digit(7)}, up(rctrl)},
         {},
         {"focus G", "toggle G 7"}},
        {"B 1 2 with key-ups between",
         f1,
         {{rctrl}, {letter('B')}, up(letter('B')), {digit(1)}, up(digit(1)), {digit(2)}, up(rctrl)},
         {},
         {"focus B", "toggle B 12"}},
        {"leading zeros",
         f1,
         {{rctrl}, {letter('B')}, {digit(0)}, {digit(0)}, {digit(7)}, up(rctrl)},
         {},
         {"focus B", "toggle B 7"}},
        {"B 0 0 is all B", f1, chord('B', "00"), {}, {"focus B", "all B"}},
        {"eleven digits, small value",
         f1,
         chord('B', "00000000007"),
         {},
         {"focus B", "toggle B 7"}},
        {"keypad 9",
         f1,
         {{rctrl}, {letter('B')}, {keypad(9)}, up(rctrl)},
         {},
         {"focus B", "toggle B 9"}},
        {"5 alone", f1, {{rctrl}, {digit(5)}, up(rctrl)}, {}, {}},
        {"K alone", f1, {{rctrl}, {letter('K')}, up(rctrl)}, {}, {"focus K"}},
        {"K and ten nines", f1, chord('K', "9999999999"), {}, {"focus K"}},
        {"largest 32-bit number",
         f1,
         chord('K', "4294967295"),
         {},
         {"focus K", "toggle K 4294967295"}},
        {"one past it", f1, chord('K', "4294967296"), {}, {"focus K"}},
        {"K Shift 3",
         f1,
         {{rctrl}, {letter('K')}, {shift}, {digit(3)}, up(rctrl)},
         {},
         {"focus K"}},
        {"keys after a cancel do nothing",
         f1,
         {{rctrl}, {shift}, {f2}, {letter('K')}, {digit(3)}, up(rctrl)},
         {},
         {}},
        {"Up Up Down then a letter: the chord stays active",
         f1,
         {{rctrl}, {key_up}, {key_up}, {key_down}, {letter('C')}, {digit(1)}, up(rctrl)},
         {},
         {"floor up", "floor up", "floor down", "focus C", "toggle C 1"}},
        {"keypad 4 = main-row 4",
         f1,
         {{rctrl}, {letter('D')}, {keypad(4)}, {digit(4)}, {keypad(0)}, up(rctrl)},
         {},
         {"focus D", "toggle D 440"}},
        {"scan key set to A",
         letter('A'),
         {{rctrl}, {letter('A')}, {digit(1)}, up(rctrl)},
         {"scan"},
         {}},
        {"scan key set to A leaves other letters",
         letter('A'),
         {{rctrl}, {letter('B')}, {letter('A')}, {digit(2)}, up(rctrl)},
         {"scan"},
         {"focus B", "toggle B 2"}},
        {"scan key set to F2 takes it over", f2, {{rctrl}, {f2}, {f1}}, {"scan"}, {}},
        {"scan key set to a digit",
         digit(5),
         {{rctrl}, {letter('E')}, {digit(5)}, up(rctrl)},
         {"scan"},
         {"focus E"}},
        {"left Ctrl does not start a chord", f1, {{lctrl}, {f2}, {letter('G')}, up(lctrl)}, {}, {}},
        {"left Ctrl cancels a chord",
         f1,
         {{rctrl}, {letter('G')}, {lctrl}, {digit(1)}, {f2}, up(rctrl)},
         {},
         {"focus G"}},
        {"a key with no code cancels",
         f1,
         {{rctrl}, {letter('G')}, {wire::vk::unmapped}, {digit(1)}, up(rctrl)},
         {},
         {"focus G"}},
        {"auto-repeated right Ctrl restarts the chord",
         f1,
         {{rctrl},
          {letter('B')},
          {digit(1)},
          {rctrl},
          {rctrl},
          {letter('C')},
          {digit(2)},
          up(rctrl)},
         {},
         {"focus B", "focus C", "toggle C 2"}},
        {"right Ctrl after a cancel starts again",
         f1,
         {{rctrl}, {shift}, {rctrl}, {letter('Z')}, {digit(3)}, up(rctrl)},
         {},
         {"focus Z", "toggle Z 3"}},
        {"the release ends the chord",
         f1,
         {{rctrl},
          {letter('G')},
          {digit(1)},
          up(rctrl),
          {f2},
          {letter('H')},
          {digit(2)},
          up(rctrl)},
         {},
         {"focus G", "toggle G 1"}},
        {"release without a chord", f1, {up(rctrl), {digit(1)}, up(rctrl)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outputs out = press(c.scan_vk, c.keys);
        EXPECT_EQ(out.actions, c.actions);
        EXPECT_EQ(out.chords, c.chords);
    }
}

TEST(ChordMachine, ScanKeyIsReadAtEachPress) {
    auto [chord_tx, chord_rx] = make_channel<wire::ChordEvent>();
    auto [action_tx, action_rx] = make_channel<HotkeyAction>();
    std::atomic<std::uint32_t> scan_key{f1};
    {
        ChordMachine hook(scan_key, std::move(chord_tx), std::move(action_tx));
        hook.on_key(rctrl, true);
        hook.on_key(letter('S'), true);  // a letter while F1 scans
        scan_key = letter('S');
        hook.on_key(letter('S'), true);  // now a scan
        hook.on_key(f1, true);           // and F1 an unknown key
        hook.on_key(letter('T'), true);  // after the cancel: nothing
    }
    std::vector<std::string> actions;
    while (auto a = action_rx.recv()) actions.push_back(describe(*a));
    std::vector<std::string> chords;
    while (auto c = chord_rx.recv()) chords.push_back(wire::format_chord_event(*c));
    EXPECT_EQ(actions, std::vector<std::string>{"scan"});
    EXPECT_EQ(chords, std::vector<std::string>{"focus S"});
}

TEST(HelperThreads, ActionsBecomeScanJobsAndLines) {
    auto [action_tx, action_rx] = make_channel<HotkeyAction>();
    JobQueue jobs;
    auto [line_tx, line_rx] = make_channel<std::string>();
    action_tx.send(ActionTally{TallyAction::remove_cheapest});
    action_tx.send(ActionScan{});
    action_tx.send(ActionCycle{});
    action_tx.send(ActionTally{TallyAction::add});
    action_tx = Sender<HotkeyAction>{};
    run_action_thread(std::move(action_rx), jobs, std::move(line_tx));
    jobs.close();

    std::vector<std::string> lines;
    while (auto line = line_rx.recv()) lines.push_back(*line);
    EXPECT_EQ(lines,
              (std::vector<std::string>{R"({"t":"tally","action":"removeCheapest"})",
                                        R"({"t":"cycle"})", R"({"t":"tally","action":"add"})"}));
    const auto job = jobs.next();
    ASSERT_TRUE(job.has_value());
    ASSERT_TRUE(std::holds_alternative<ScanRequest>(*job));
    EXPECT_EQ(std::get<ScanRequest>(*job).source, wire::ScanSource::hotkey);
    EXPECT_FALSE(jobs.next().has_value());
}

TEST(HelperThreads, ChordEventsBecomeLines) {
    auto [chord_tx, chord_rx] = make_channel<wire::ChordEvent>();
    auto [line_tx, line_rx] = make_channel<std::string>();
    chord_tx.send(wire::ChordFocus{'B'});
    chord_tx.send(wire::ChordToggle{'B', 12});
    chord_tx.send(wire::ChordAll{'Q'});
    chord_tx.send(wire::ChordFloor{wire::FloorDirection::down});
    chord_tx = Sender<wire::ChordEvent>{};
    run_chord_thread(std::move(chord_rx), std::move(line_tx));
    std::vector<std::string> lines;
    while (auto line = line_rx.recv()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"focus B", "toggle B 12", "all Q", "floor down"}));
}

}  // namespace
}  // namespace pellora::helper
