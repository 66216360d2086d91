#pragma once

// The memory of a process and of every process it started (its children, their
// children ...), from /proc/PID/smaps_rollup: PSS, the share of each page divided among
// the processes that map it, and RSS, every page it has in memory. In KiB.
//   memory_of(getpid()).main_rss  -> 35840

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pricelookup::bench {

struct ProcessMemory {
    long main_pss = 0, main_rss = 0;  // KiB
    long other_pss = 0, other_rss = 0;
    int others = 0;
};

inline long smaps_field(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string name; in >> name;) {
        long value = 0;
        if (name == field + ":" && in >> value) return value;
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

inline void descendants(pid_t pid, std::vector<pid_t>& out) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;) {
            out.push_back(child);
            descendants(child, out);
        }
    }
}

inline ProcessMemory memory_of(pid_t pid) {
    ProcessMemory m;
    m.main_pss = smaps_field(pid, "Pss");
    m.main_rss = smaps_field(pid, "Rss");
    std::vector<pid_t> others;
    descendants(pid, others);
    for (const pid_t other : others) {
        m.other_pss += smaps_field(other, "Pss");
        m.other_rss += smaps_field(other, "Rss");
    }
    m.others = static_cast<int>(others.size());
    return m;
}

}  // namespace pricelookup::bench
