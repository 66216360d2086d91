#include "fetch/stall_check.h"

namespace pricelookup::fetch::detail {

void StallCheck::arrived(std::size_t bytes, Clock::time_point now) {
    if (bytes == 0) return;
    m_total += bytes;
    m_recent.push_back({now, m_total});
    // An arrival all of whose bytes lie before the last min_bytes no longer matters.
    while (!m_recent.empty() && m_recent.front().total + m_min_bytes <= m_total) {
        m_recent.pop_front();
    }
}

bool StallCheck::stalled(Clock::time_point now) const {
    if (m_min_bytes == 0) return false;
    if (m_total < m_min_bytes) return now - m_start >= m_window;
    // The front arrival holds the oldest of the last min_bytes bytes: had it come
    // within the window, so would all of them.
    return now - m_recent.front().at >= m_window;
}

}  // namespace pricelookup::fetch::detail
