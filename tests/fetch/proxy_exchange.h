#pragma once

// What the proxy tests' own HTTP proxy on 127.0.0.1 (a LoopbackServer: a forward
// proxy gets the absolute address as the request target) is asked and answers.

#include <string>
#include <string_view>

#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::test {

// A search address whose host does not resolve: a page that comes back for it can only
// have come through the proxy.
inline constexpr std::string_view search_through_proxy =
    "http://catalogue.invalid/index.php?c=SearchList&keyword=tv&page=1";

// The result page the proxy answers with: three entries.
inline std::string proxied_page() {
    return typical_page(3, 4000);
}

inline Reply proxied_reply() {
    return {http_response("HTTP/1.0 200 OK", {"Content-Type: text/html"}, proxied_page()),
            Reply::Ending::close};
}

// The head of the request a forward proxy gets for `address`.
//   "http://h/p?k=1" -> "GET http://h/p?k=1 HTTP/1.0\r\nHost: h\r\n"
inline std::string proxied_request_head(std::string_view address, std::string_view host) {
    return "GET " + std::string(address) + " HTTP/1.0\r\nHost: " + std::string(host) + "\r\n";
}

}  // namespace pricelookup::test
