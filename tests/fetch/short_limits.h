#pragma once

// Fetch bounds short enough that a test of a fetch that must fail does not wait for the
// program's own.

#include <chrono>

#include "fetch/fetch_limits.h"

namespace pricelookup::test {

// 300 ms to connect, 500 ms in all; the rest as the program has them.
//   EXPECT_EQ(http_read(server.url(), short_limits()), "");
inline fetch::FetchLimits short_limits() {
    using namespace std::chrono_literals;
    fetch::FetchLimits limits;
    limits.connect_timeout = 300ms;
    limits.total_timeout = 500ms;
    return limits;
}

}  // namespace pricelookup::test
