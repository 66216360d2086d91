// The stall rule on its own, on a clock of the test's making: a transfer has stalled
// once fewer than the minimum arrived in the last window.

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "fetch/stall_check.h"

namespace pricelookup::fetch::detail {
namespace {

using namespace std::chrono_literals;
using Clock = StallCheck::Clock;

struct Case {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> arrivals;  // at, bytes
    std::chrono::milliseconds asked_at;
    bool stalled;
};

TEST(StallCheck, FewerThanTheMinimumWithinTheLastWindow) {
    // Window 15 s, 1024 bytes, as the program has them.
    const Case cases[] = {
        {"silent, just before the window", {}, 14'999ms, false},
        {"silent for the window", {}, 15s, true},
        {"1000 bytes, then silence: not before the window", {{100ms, 1000}}, 14'999ms, false},
        {"1000 bytes, then silence: at the window", {{100ms, 1000}}, 15s, true},
        {"four pieces of 300 bytes a second apart",
         {{1s, 300}, {2s, 300}, {3s, 300}, {4s, 300}},
         15'999ms,
         false},
        {"the same, once the first piece is out of the window: 900 bytes",
         {{1s, 300}, {2s, 300}, {3s, 300}, {4s, 300}},
         16s,
         true},
        {"1023 bytes in the window after a large start", {{0ms, 100'000}, {10s, 1023}}, 15s, true},
        {"1024 bytes in the window after a large start", {{0ms, 100'000}, {10s, 1024}}, 15s, false},
        {"the oldest needed byte came in a large piece", {{1s, 5000}, {16s, 10}}, 16'001ms, true},
    };
    const Clock::time_point start{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StallCheck check(15s, 1024, start);
        for (const auto& [at, bytes] : c.arrivals) check.arrived(bytes, start + at);
        EXPECT_EQ(check.stalled(start + c.asked_at), c.stalled);
    }
}

TEST(StallCheck, NoMinimumNeverStalls) {
    const Clock::time_point start{};
    StallCheck check(1s, 0, start);
    EXPECT_FALSE(check.stalled(start + 1h));
}

}  // namespace
}  // namespace pricelookup::fetch::detail
