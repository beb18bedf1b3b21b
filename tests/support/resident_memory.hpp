#pragma once
// A process's resident memory, for benchmarks that print it.
#include <fstream>
#include <string>

namespace pellora::test {

// VmRSS of /proc/<pid>/status in kB ("self": this process); -1 when unreadable.
inline long long resident_kb(const std::string& pid = "self") {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
    return -1;
}

}  // namespace pellora::test
