#pragma once

// Reading a page over HTTP: a blocking HTTP/1.0 GET that gives the body bytes.
// Failures never surface as errors: they give an empty or a shortened result.

#include <string>
#include <string_view>

#include "fetch/fetch_limits.h"

namespace pricelookup::fetch {

// The body bytes of the response to GET address (the final one after redirects),
// whatever its status code; what arrived before a failure, a time-out or a cap;
// nothing for an empty, unparsable or over-long address. A response that keeps its
// connection open ends at its announced length; any other is read to the end of the
// connection, whatever Content-Length says. The object is sent up to its first "#"
// with unsafe bytes written as %XX (see escape_request_target).
//   "http://host/p?k=a#x" -> sends "GET /p?k=a HTTP/1.0", returns the body
//   ""                    -> "" and nothing is sent
std::string http_read(std::string_view address, const FetchLimits& limits = {});

}  // namespace pricelookup::fetch
