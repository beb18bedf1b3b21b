// The scan worker's queue: scans asked for while one waits are merged, so a
// flood of requests never builds a backlog the user's own scans wait behind.
#include "helper/jobs.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace pellora::helper {
namespace {

using wire::ScanSource;

std::string describe(const ScanJob& job) {
    if (const auto* scan = std::get_if<ScanRequest>(&job))
        return std::string("scan ") + std::string(wire::to_string(scan->source)) +
               (scan->page_asked ? " for a page" : "");
    return "tessdata " + std::get<SetTessdata>(job).dir.generic_string();
}

const ScanJob page_scan = ScanRequest{.source = ScanSource::hotkey, .page_asked = true};
const ScanJob key_scan = ScanRequest{.source = ScanSource::hotkey};
const ScanJob hover_scan = ScanRequest{ScanSource::hover};

std::vector<std::string> drain(JobQueue& jobs) {
    jobs.close();
    std::vector<std::string> taken;
    while (auto job = jobs.next()) taken.push_back(describe(*job));
    return taken;
}

TEST(JobQueue, WaitingScansMergeAndTheLatestLanguageDataGoesFirst) {
    const std::vector<ScanJob> flood(2000, page_scan);
    std::vector<ScanJob> flood_then_hover = flood;
    flood_then_hover.push_back(hover_scan);
    const struct {
        const char* name;
        std::vector<ScanJob> posted;
        std::vector<std::string> taken;
    } cases[] = {
        {"nothing", {}, {}},
        {"one scan", {page_scan}, {"scan hotkey for a page"}},
        {"a flood of requests is one scan", flood, {"scan hotkey for a page"}},
        {"the latest source counts", flood_then_hover, {"scan hover"}},
        {"a page's after a hover", {hover_scan, page_scan}, {"scan hotkey"}},
        {"a page's after the user's key", {key_scan, page_scan}, {"scan hotkey"}},
        {"the user's key after a page's", {page_scan, key_scan}, {"scan hotkey"}},
        {"language data alone", {SetTessdata{"/a"}}, {"tessdata /a"}},
        {"only the latest language data, before the waiting scan",
         {page_scan, SetTessdata{"/a"}, hover_scan, SetTessdata{"/b"}},
         {"tessdata /b", "scan hover"}},
    };
    for (const auto& c : cases) {
        JobQueue jobs;
        for (const auto& job : c.posted) jobs.post(job);
        EXPECT_EQ(drain(jobs), c.taken) << c.name;
    }
}

TEST(JobQueue, RequestsWhileAScanRunsCostOneMoreScanAndTheHotkeyIsNext) {
    JobQueue jobs;
    std::promise<void> first_taken, release;
    std::vector<std::string> taken;
    std::thread worker([&jobs, &taken, &first_taken, gate = release.get_future()] {
        while (auto job = jobs.next()) {
            taken.push_back(describe(*job));
            if (taken.size() == 1) {
                first_taken.set_value();
                gate.wait();  // a slow scan
            }
        }
    });
    jobs.post(hover_scan);
    first_taken.get_future().wait();
    for (int i = 0; i < 2000; ++i) jobs.post(page_scan);
    jobs.post(hover_scan);
    jobs.post(key_scan);  // the user's hotkey
    release.set_value();
    jobs.close();
    worker.join();
    EXPECT_EQ(taken, (std::vector<std::string>{"scan hover", "scan hotkey"}));
}

TEST(JobQueue, NothingIsTakenAfterClose) {
    JobQueue jobs;
    jobs.close();
    jobs.post(page_scan);
    EXPECT_FALSE(jobs.next().has_value());
}

}  // namespace
}  // namespace pellora::helper
