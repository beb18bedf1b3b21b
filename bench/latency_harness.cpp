// What the user feels: for hovers over many different items, the time from the
// pointer coming to rest to (a) the helper's "scan" line, (b) the overlay window
// mapped at its place, (c) the overlay page receiving flea:scan. Then resident
// memory after the scans and idle CPU. Prints figures; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/catalogue_rows.hpp"
#include "support/desktop_session.hpp"
#include "support/resident_memory.hpp"

namespace {

using namespace std::chrono;
using namespace pellora::test;
using nlohmann::json;

constexpr int wanted_hovers = 60;
constexpr int memory_after_scans = 100;

std::vector<std::string> item_names() {
    std::ifstream in(PELLORA_SOURCE_DIR "/tests/data/item_names.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

long long wall_ms() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void summary(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-58s no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, std::size_t(q * ms.size()))];
    };
    std::printf("%-58s median %7.1f ms   p95 %7.1f ms   (n=%zu)\n", what, at(0.5), at(0.95),
                ms.size());
}

// utime + stime in clock ticks, from /proc.
long long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

struct HelperLatencies {
    std::vector<double> ms;
    int hovers = 0;  // every hover, read or not
};

// (a): the real helper on its own over the same game, timed from rest to its line.
HelperLatencies helper_line_latencies(const std::vector<std::string>& names) {
    DesktopSession::Options options;
    options.items = names;
    options.flea_json = "{}";
    options.start_shell = false;
    DesktopSession session(options);
    ChildProcess helper({PELLORA_BINARY_DIR "/pellora", "--hotkey-helper"});
    helper.write(
        "{\"t\":\"config\",\"enabled\":true,\"autoHover\":true}\n"
        "{\"t\":\"tessdata\",\"dir\":\"/usr/share/tesseract-ocr/5/tessdata\"}\n");
    helper.read_line(seconds(20));  // ready
    HelperLatencies out;
    for (const auto& [name, cell] : session.cells()) {
        if (out.hovers >= wanted_hovers) break;
        ++out.hovers;
        const auto start = steady_clock::now();
        session.move(cell.center_x(), cell.center_y());
        while (auto line = helper.read_line(seconds(3))) {
            if (line->starts_with("{\"t\":\"scan\"")) {
                out.ms.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
                break;
            }
            if (line->starts_with("{\"t\":\"scanFailed\"")) break;
        }
        std::this_thread::sleep_for(milliseconds(300));
    }
    return out;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const auto names = item_names();
    std::printf("hover delay: 180 ms (the default)\n");
    const auto a = helper_line_latencies(names);

    DesktopSession session({names});
    const auto overlay = session.window_named("Pellora flea tooltip");
    // Every hover counts: one that never shows within the limit is reported, not dropped.
    constexpr auto limit = seconds(5);
    std::vector<double> b, c;
    int scans = 0, hovers = 0, never_placed = 0, identified = 0, unsure = 0, outside = 0;
    std::vector<std::string> not_shown, wrong;
    const auto catalogue = catalogue_short_names();
    for (int round = 0; scans < memory_after_scans && hovers < 240 && round < 3; ++round) {
        for (const auto& [name, cell] : session.cells()) {
            if (scans >= memory_after_scans || hovers >= 240) break;
            const int x = cell.center_x() + round * 10, y = cell.center_y();
            const auto from = session.log().size();
            const bool shown_before = session.viewable(overlay);
            const auto place_before = session.position(overlay);
            const long long start_wall = wall_ms();
            const auto start = steady_clock::now();
            session.move(x, y);
            ++hovers;
            // Mapped at a new place: beside the pointer, or flipped at the screen's edges.
            const bool placed = DesktopSession::wait_for(
                [&] {
                    return session.viewable(overlay) &&
                           (!shown_before || session.position(overlay) != place_before);
                },
                duration_cast<milliseconds>(limit));
            if (placed) {
                b.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
            } else {
                ++never_placed;
            }
            const auto left = duration_cast<milliseconds>(limit - (steady_clock::now() - start));
            const auto scan = session.wait_entry(
                from,
                [&](const json& e) {
                    return e["event"] == "flea:scan" &&
                           e["payload"]["cursor"] == json::array({x, y});
                },
                std::max(left, milliseconds(1)));
            if (scan) {
                ++scans;
                c.push_back(static_cast<double>((*scan)["time"].get<long long>() - start_wall));
                // What the overlay page made of it, by the catalogue's names.
                const auto shown = session.wait_entry(from, [&](const json& e) {
                    return e["event"] == "overlay:shown" &&
                           e["payload"]["id"] == (*scan)["payload"]["id"];
                });
                const auto item = shown ? (*shown)["payload"].value("item", json()) : json();
                if (!catalogue.contains(name)) {
                    ++outside;  // a spelling or item the sample catalogue lacks
                } else if (item == name) {
                    ++identified;
                } else if (item.is_string()) {
                    wrong.push_back(name + " shown as " + item.get<std::string>());
                } else if (shown && !(*shown)["payload"].value("oneOf", json::array()).empty()) {
                    ++unsure;
                }
            } else {
                not_shown.push_back(name);
            }
            std::this_thread::sleep_for(milliseconds(100));
        }
    }
    std::printf("hovers over different items: %d, scans shown: %d (%.1f%%)\n", hovers, scans,
                hovers ? 100.0 * scans / hovers : 0.0);
    for (std::size_t i = 0; i < not_shown.size() && i < 20; ++i)
        std::printf("    not shown: %s\n", not_shown[i].c_str());
    std::printf(
        "of the scans shown of names in the overlay's catalogue: the item named %d, "
        "\"one of\" %d, another item %zu; of names outside it: %d\n",
        identified, unsure, wrong.size(), outside);
    for (const auto& w : wrong) std::printf("    wrong: %s\n", w.c_str());
    std::printf("hovers whose overlay was never placed within %lld s: %d\n",
                static_cast<long long>(limit.count()), never_placed);
    std::printf("(a) helper alone: %zu of %d hovers gave a scan line\n", a.ms.size(), a.hovers);
    summary("(a) rest -> helper's scan line (helper alone)", a.ms);
    summary("(b) rest -> overlay window mapped at a new place", b);
    summary("(c) rest -> overlay page receives flea:scan", c);
    std::printf("goal: (c) median <= hover delay + 60 ms = 240 ms\n");

    const pid_t shell = session.shell_pid(), helper = session.helper_pid();
    std::printf("resident memory after %d scans: shell %lld kB, helper %lld kB\n", scans,
                resident_kb(std::to_string(shell)), resident_kb(std::to_string(helper)));
    session.move(DesktopSession::game_x + 1200, 1050);
    std::this_thread::sleep_for(seconds(2));
    const long long shell0 = cpu_ticks(shell), helper0 = cpu_ticks(helper);
    std::this_thread::sleep_for(seconds(30));
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("idle CPU over 30 s: shell %.2f%%, helper %.2f%% of one core\n",
                100.0 * (cpu_ticks(shell) - shell0) / tick / 30.0,
                100.0 * (cpu_ticks(helper) - helper0) / tick / 30.0);
    return 0;
}
