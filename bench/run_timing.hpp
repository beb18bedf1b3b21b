#pragma once
// Wall time of repeated runs of one piece of work, as median and 90th percentile.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace pellora::bench {

struct Figures {
    double median_ms, p90_ms;
};

inline Figures time_runs(int runs, const std::function<void()>& body) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

}  // namespace pellora::bench
