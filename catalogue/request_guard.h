#pragma once

// What the catalogue refuses before reading a request's body. It serves only GET
// (and HEAD), and a GET needs no body: a request that announces one beyond a few
// KiB, or one of unknown length, is answered at once, so that a peer announcing
// gigabytes costs neither memory nor a worker's time.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pricelookup::catalogue {

inline constexpr std::size_t max_request_body = 4096;

// The status to refuse the request with, or none to serve it: 405 for a method other
// than GET and HEAD, 413 for a body announced longer than max_request_body, with a
// Content-Length that is no plain number, or sent with a Transfer-Encoding.
//   ("GET", none, none) -> none     ("GET", "100", none) -> none     ("POST", none, none) -> 405
//   ("GET", "2147483648", none) -> 413     ("GET", none, "chunked") -> 413
std::optional<int> refusal_status(std::string_view method,
                                  std::optional<std::string_view> content_length,
                                  std::optional<std::string_view> transfer_encoding);

}  // namespace pricelookup::catalogue
