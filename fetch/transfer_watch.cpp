/*
 * Watches a libcurl transfer through two static callbacks that share one TransferWatch as their
 * data. The header callback counts header and trailer bytes against the cap and feeds them to the
 * stall check. The progress callback feeds newly received body bytes and ends the transfer once
 * StallCheck reports a stall. The watch must outlive the transfer, because libcurl holds its
 * address.
 */
#include "fetch/transfer_watch.h"

#include "fetch/curl_library.h"

namespace pricelookup::fetch::detail {

TransferWatch::TransferWatch(const FetchLimits& limits)
    : m_max_header_bytes(limits.max_header_bytes),
      m_stall(limits.stall_window, limits.stall_min_bytes, StallCheck::Clock::now()) {}

std::size_t TransferWatch::on_header(char* /*data*/, std::size_t size, std::size_t count,
                                     void* self) {
    auto& watch = *static_cast<TransferWatch*>(self);
    const std::size_t length = size * count;
    watch.m_header_bytes += length;
    // The count already includes this line, so the line that crosses the cap ends the transfer and
    // is never fed to the stall check.
    if (watch.m_header_bytes > watch.m_max_header_bytes) return 0;
    watch.m_stall.arrived(length, StallCheck::Clock::now());
    return length;
}

int TransferWatch::on_progress(void* self, curl_off_t /*expected*/, curl_off_t now_received,
                               curl_off_t /*upload_expected*/, curl_off_t /*now_sent*/) {
    auto& watch = *static_cast<TransferWatch*>(self);
    const auto now = StallCheck::Clock::now();
    // The count starts again with each response of a redirection.
    const curl_off_t fresh =
        now_received >= watch.m_last_received ? now_received - watch.m_last_received : now_received;
    watch.m_last_received = now_received;
    watch.m_stall.arrived(static_cast<std::size_t>(fresh), now);
    return watch.m_stall.stalled(now) ? 1 : 0;
}

void TransferWatch::attach(CURL* easy) {
    curl_calls()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TransferWatch::on_header);
    curl_calls()->easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_calls()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TransferWatch::on_progress);
    curl_calls()->easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Without clearing NOPROGRESS, libcurl never calls on_progress, and no stall is ever caught.
    curl_calls()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace pricelookup::fetch::detail
