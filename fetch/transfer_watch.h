#pragma once

// Ends a transfer whose peer holds it without sending a body the receiver would
// cap: header and trailer lines without end (libcurl keeps every trailer line in
// memory), and a silent or dripping connection (see StallCheck). Its callbacks go
// to libcurl beside the body receiver's.

#include <curl/curl.h>

#include <chrono>
#include <cstddef>

#include "fetch/fetch_limits.h"
#include "fetch/stall_check.h"

namespace pricelookup::fetch::detail {

class TransferWatch {
  public:
    // Starts watching now: the stall window counts from here.
    explicit TransferWatch(const FetchLimits& limits);

    // libcurl's header callback, called for every header line of every response and
    // for every trailer line; `self` is the watch. Past the header cap it answers 0,
    // which ends the transfer.
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);

    // libcurl's transfer-information callback, called at least once a second while the
    // transfer runs; a nonzero answer ends it. `now_received` is the body bytes of the
    // current response so far.
    static int on_progress(void* self, curl_off_t expected, curl_off_t now_received,
                           curl_off_t upload_expected, curl_off_t now_sent);

    // Hands the callbacks to `easy`, with the watch as their data.
    void attach(CURL* easy);

  private:
    std::size_t m_max_header_bytes;
    std::size_t m_header_bytes = 0;
    curl_off_t m_last_received = 0;  // body bytes the last progress call reported
    StallCheck m_stall;
};

}  // namespace pricelookup::fetch::detail
