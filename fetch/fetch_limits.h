#pragma once

// The bounds of one HTTP read: how long it may wait and how much it may keep.

#include <chrono>
#include <cstddef>

namespace pricelookup::fetch {

struct FetchLimits {
    // A catalogue that accepts and never answers must not freeze the caller for good.
    std::chrono::milliseconds connect_timeout{10'000};
    // A live transfer may take its time, but never longer than this in all
    // (the whole exchange, redirects included).
    std::chrono::milliseconds total_timeout{60'000};
    // A silent or dripping server is cut off once fewer than `stall_min_bytes` have
    // arrived in the last `stall_window` (header and body bytes alike).
    std::chrono::milliseconds stall_window{15'000};
    std::size_t stall_min_bytes = 1024;
    // Header and trailer lines, of every response of the exchange, count against
    // this: an endless header or trailer ends the read, keeping the body received.
    std::size_t max_header_bytes = std::size_t{256} * 1024;
    // An endless body must not eat all memory: reading stops here, keeping what arrived.
    std::size_t max_body_bytes = std::size_t{16} * 1024 * 1024;
};

}  // namespace pricelookup::fetch
