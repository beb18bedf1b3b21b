// One page's outbox: events reach the page in the order they were emitted, a
// state gives way only to the state right after it, and a page that lags far
// behind costs bounded memory and misses events only where it was said.
#include "webview/page_outbox.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellora::webview {
namespace {

using Kind = PageOutbox::Kind;

struct Emitted {
    std::string message;
    Kind kind = Kind::every;
};

const Emitted scan_a{"scan A", Kind::state};
const Emitted scan_b{"scan B", Kind::state};
const Emitted hide{"hide", Kind::state};
const Emitted tally{"tally add"};
const Emitted cycle{"cycle"};

// What the page receives when the events are emitted while it holds every
// message in flight, and then takes them all.
std::vector<std::string> received_after_a_busy_page(const std::vector<Emitted>& emitted) {
    PageOutbox outbox;
    for (std::size_t i = 0; i < PageOutbox::max_in_flight; ++i) outbox.push("earlier", Kind::every);
    for (const auto& e : emitted) EXPECT_FALSE(outbox.push(e.message, e.kind).now) << e.message;
    std::vector<std::string> received;
    while (auto next = outbox.taken()) received.push_back(*next);
    return received;
}

TEST(PageOutbox, NoEventOvertakesAnotherAndAStateGivesWayOnlyToTheNextState) {
    using Seen = std::vector<std::string>;
    const struct {
        const char* name;
        std::vector<Emitted> emitted;
        Seen received;
    } cases[] = {
        {"the tally stays with the scan it was for",
         {scan_a, tally, scan_b},
         Seen{"scan A", "tally add", "scan B"}},
        {"states in a row are the last one", {scan_a, hide, scan_b}, Seen{"scan B"}},
        {"a run of states on each side of a cycle",
         {scan_a, hide, cycle, hide, scan_b},
         Seen{"hide", "cycle", "scan B"}},
        {"ordinary events all arrive, in order",
         {tally, cycle, tally},
         Seen{"tally add", "cycle", "tally add"}},
        {"a state after ordinary events goes last", {tally, scan_a}, Seen{"tally add", "scan A"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(received_after_a_busy_page(c.emitted), c.received) << c.name;
}

TEST(PageOutbox, APageThatLagsFarBehindMissesTheNewerEventsAllButTheLatestStateAndIsToldOnce) {
    PageOutbox outbox;
    std::size_t began = 0;
    const auto push = [&](const std::string& message, Kind kind) {
        const auto pushed = outbox.push(message, kind);
        began += pushed.began_dropping;
        return pushed;
    };
    for (std::size_t i = 0; i < PageOutbox::max_in_flight; ++i) push("in flight", Kind::every);
    // A flood of ordinary events and states far beyond the bound.
    std::vector<std::string> emitted;
    for (int i = 0; i < 100'000; ++i) {
        emitted.push_back("tally " + std::to_string(i));
        push(emitted.back(), Kind::every);
        if (i % 1000 == 999) {
            emitted.push_back("scan " + std::to_string(i));
            push(emitted.back(), Kind::state);
        }
        ASSERT_LE(outbox.waiting(), PageOutbox::max_waiting + 1);
    }
    EXPECT_EQ(began, 1u) << "one report for the whole flood";

    std::vector<std::string> received;
    while (auto next = outbox.taken()) received.push_back(*next);
    ASSERT_EQ(received.size(), PageOutbox::max_waiting + 1);
    EXPECT_EQ(outbox.dropped(), emitted.size() - received.size() - 98)
        << "all but the first ones and the states that gave way to a later one";
    // What arrives is what was emitted first, in order, and then the latest state.
    EXPECT_EQ(received.back(), "scan 99999");
    received.pop_back();
    EXPECT_TRUE(std::equal(received.begin(), received.end(), emitted.begin()));

    // Caught up: the page gets every event again, and a new lag is told again.
    for (std::size_t i = 0; i < PageOutbox::max_in_flight; ++i) outbox.taken();
    EXPECT_EQ(outbox.in_flight(), 0u);
    EXPECT_EQ(outbox.push("tally after", Kind::every).now, "tally after");
    for (std::size_t i = 0; i < PageOutbox::max_in_flight + PageOutbox::max_waiting + 1; ++i)
        push("again", Kind::every);
    EXPECT_EQ(began, 2u);
}

TEST(PageOutbox, ANewDocumentStartsWithNothingWaitingAndIsToldAfreshOfALag) {
    PageOutbox outbox;
    std::size_t began = 0;
    for (std::size_t i = 0; i < PageOutbox::max_in_flight + PageOutbox::max_waiting + 5; ++i)
        began += outbox.push("old page", Kind::every).began_dropping;
    EXPECT_EQ(began, 1u);
    outbox.reset();
    EXPECT_EQ(outbox.waiting(), 0u);
    EXPECT_EQ(outbox.push("new page", Kind::every).now, "new page");
    for (std::size_t i = 0; i < PageOutbox::max_in_flight + PageOutbox::max_waiting + 5; ++i)
        began += outbox.push("new page", Kind::every).began_dropping;
    EXPECT_EQ(began, 2u);
}

}  // namespace
}  // namespace pellora::webview
