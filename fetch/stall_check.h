#pragma once

// Tells a live transfer from a stalled one: a transfer has stalled once fewer than
// `min_bytes` have arrived in the last `window`, counting from its start. A slow
// page that keeps coming is let through; a silent or dripping peer is not.
//   window 15 s, min 1024: 300 bytes a second, for minutes    -> not stalled
//                          nothing for 15 s after the start    -> stalled
//                          1000 bytes, then 15 s of silence    -> stalled

#include <chrono>
#include <cstddef>
#include <deque>

namespace pricelookup::fetch::detail {

class StallCheck {
  public:
    using Clock = std::chrono::steady_clock;

    StallCheck(std::chrono::milliseconds window, std::size_t min_bytes, Clock::time_point start)
        : m_window(window), m_min_bytes(min_bytes), m_start(start) {}

    // `bytes` arrived at `now` (times never go back).
    void arrived(std::size_t bytes, Clock::time_point now);

    // Whether fewer than min_bytes arrived in (now - window, now]; never before a whole
    // window has passed since the start, never with min_bytes 0.
    bool stalled(Clock::time_point now) const;

  private:
    struct Arrival {
        Clock::time_point at;
        std::size_t total;  // bytes received up to and including this arrival
    };

    std::chrono::milliseconds m_window;
    std::size_t m_min_bytes;
    Clock::time_point m_start;
    std::size_t m_total = 0;
    // Only the arrivals that hold the last min_bytes bytes: at most min_bytes of them.
    std::deque<Arrival> m_recent;
};

}  // namespace pricelookup::fetch::detail
