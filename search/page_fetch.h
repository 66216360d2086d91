#pragma once

// Fetching a result page: a blocking HTTP/1.0 GET whose body becomes page text.
// Failures never surface as errors: they give an empty or a shortened result.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace pricelookup::search {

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

// The body bytes of the response to GET address (the final one after redirects),
// whatever its status code; what arrived before a failure, a time-out or a cap;
// nothing for an empty, unparsable or over-long address. A response that keeps its
// connection open ends at its announced length; any other is read to the end of the
// connection, whatever Content-Length says. The object is sent up to its first "#"
// with unsafe bytes written as %XX (see escape_request_target).
//   "http://host/p?k=a#x" -> sends "GET /p?k=a HTTP/1.0", returns the body
//   ""                    -> "" and nothing is sent
std::string http_read(std::string_view address, const FetchLimits& limits = {});

// http_read, then bytes_to_text, then remove_line_breaks.
std::string fetch_page(std::string_view address, const FetchLimits& limits = {});

}  // namespace pricelookup::search
