#pragma once

// How much memory a process has held at most, from /proc.

#include <sys/types.h>

#include <fstream>
#include <string>

namespace pricelookup::test {

// The peak resident memory (VmHWM) of process `pid`, this one by default, in KiB;
// -1 when /proc does not tell.
//   const long before = peak_rss_kib(); ...; EXPECT_LT(peak_rss_kib() - before, 65536);
inline long peak_rss_kib(pid_t pid = 0) {
    std::ifstream status(pid == 0 ? std::string("/proc/self/status")
                                  : "/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace pricelookup::test
