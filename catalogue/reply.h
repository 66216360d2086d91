#pragma once

// What the catalogue answers a request with, as bytes ready to send: the page for
// its address, the body in the coding the client accepts, and the headers every
// response carries (Date, Vary, validators, Connection). No sockets here.

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/page_cache.h"
#include "catalogue/product.h"

namespace pricelookup::catalogue {

// At most this much of made pages is kept: a few hundred result pages.
inline constexpr std::size_t made_pages_bytes = 4 * 1024 * 1024;

// What the catalogue serves: its products and when their data last changed.
class Site {
  public:
    // `last_modified` is when the data file last changed.
    Site(std::vector<Product> products, std::time_t last_modified);
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;

    const std::vector<Product>& products() const { return m_products; }
    const Product* product(std::string_view id) const;
    std::time_t last_modified() const { return m_last_modified; }
    // The listen address, which picture addresses name for requests without a
    // usable Host.
    const std::string& own_host() const { return m_own_host; }
    void set_own_host(std::string host) { m_own_host = std::move(host); }

    // The pages made so far; page_reply() keeps every page it makes here.
    PageCache& made_pages() const { return m_made_pages; }

  private:
    std::vector<Product> m_products;
    std::map<std::string, const Product*, std::less<>> m_by_id;
    std::time_t m_last_modified;
    std::string m_own_host;
    mutable PageCache m_made_pages{made_pages_bytes};
};

// The parts of a request head that the response depends on.
struct Request {
    std::string method;  // "GET" or "HEAD"
    std::string target;
    int version = 11;  // 10 for HTTP/1.0, 11 for HTTP/1.1
    bool keep_alive = false;
    std::optional<std::string> host, accept_encoding, if_none_match, if_modified_since;
};

struct Reply {
    int status = 200;
    std::string head;  // the status line and header fields, up to the empty line
    std::string body;  // what follows the head: nothing for HEAD and 304
    bool keep_alive = false;
};

// The answer to a GET or HEAD request at time `now`.
//   GET /index.php?c=SearchList&keyword=Pro&page=1 -> 200, a result page, ETag, Last-Modified
//   the same with If-None-Match: its ETag -> 304, no body
//   HEAD -> the GET's head, no body
Reply page_reply(const Site& site, const Request& request, std::time_t now);

// A refusal that ends the connection: 400, 405 (with Allow), 413, 414 or 431, with an
// empty body.
//   (431, now) -> "HTTP/1.1 431 Request Header Fields Too Large", Connection: close
Reply refusal_reply(int status, std::time_t now);

// The host[:port] that picture addresses name: the request's Host header when it is
// a plain host name or address with an optional port, else `fallback`, so that a
// client-chosen Host can never put markup into the page.
//   ("127.0.0.1:5000", "x:1") -> "127.0.0.1:5000"      ("a\"><b", "x:1") -> "x:1"
std::string picture_host(std::string_view host_header, std::string_view fallback);

}  // namespace pricelookup::catalogue
