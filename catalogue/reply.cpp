/*
 * Builds the bytes of the catalogue's HTTP answers. page_reply picks a content coding and the host
 * that picture addresses name, then looks for a page already made under a key of coding, host and
 * target. If there is none, it routes the target to the home, result, picture or not-found page,
 * tags it, compresses it and keeps it in the site's page cache. It then chooses between the page
 * and a 304 from the request's validators, and writes the head one field at a time through
 * add_field. refusal_reply writes a head with no body that closes the connection.
 */
#include "catalogue/reply.h"

#include <algorithm>

#include "catalogue/body_compression.h"
#include "catalogue/content_coding.h"
#include "catalogue/http_date.h"
#include "catalogue/other_pages.h"
#include "catalogue/picture.h"
#include "catalogue/result_page.h"
#include "catalogue/search_query.h"
#include "catalogue/validators.h"

namespace pricelookup::catalogue {
namespace {

// Page bodies are built from GBK texts, so the type names that charset.
constexpr std::string_view html_type = "text/html; charset=gbk";
constexpr std::string_view svg_type = "image/svg+xml";

// A routed page before coding and caching; type always points at one of the two constants above,
// which outlive it.
struct Page {
    int status = 200;
    std::string_view type;
    std::string body;
};

// Covers the statuses this file produces or refuses with; any other status, such as 500, gets the
// generic phrase.
std::string_view reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Error";
    }
}

// Letters, digits, dots, hyphens, a colon before a port and brackets around an IPv6 literal; a
// quote, angle bracket, space or control byte fails the test.
bool is_host_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == ':' || c == '[' || c == ']';
}

// "/images/1001.svg" -> "1001"; none for any other path.
std::optional<std::string_view> picture_id(std::string_view path) {
    constexpr std::string_view prefix = "/images/", suffix = ".svg";
    if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
    // The prefix ends in '/' and the suffix starts with '.', so they cannot overlap and the length
    // never underflows; "/images/1001.svg" has 16 bytes, giving substr(8, 16 - 8 - 4) = "1001".
    const std::string_view id =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    if (id.empty() ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return id;
}

Page route(const Site& site, std::string_view target, const std::string& host) {
    // With no '?', find gives npos and the whole target is the path; the full target, query
    // included, still goes to parse_search_query.
    const std::string_view path = target.substr(0, target.find('?'));
    if (path == "/" || path == "/index.php") {
        const SearchQuery query = parse_search_query(target);
        if (!query.is_search) return {200, html_type, home_page(site.products().size())};
        return {200, html_type, result_page(site.products(), query.keyword, query.page, host)};
    }
    // A well-formed picture address whose id names no product falls through to the 404, like any
    // unknown path.
    if (const auto id = picture_id(path)) {
        if (const Product* product = site.product(*id)) {
            return {200, svg_type, picture_svg(*product)};
        }
    }
    return {404, html_type, not_found_page()};
}

std::string status_line(int status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason(status)) + "\r\n";
}

void add_field(std::string& head, std::string_view name, std::string_view value) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
}

// An HTTP/1.1 response persists unless it says close; an HTTP/1.0 client needs to be
// told that it does.
void add_connection(std::string& head, const Request& request) {
    if (!request.keep_alive) {
        add_field(head, "Connection", "close");
    } else if (request.version == 10) {
        add_field(head, "Connection", "keep-alive");
    }
}

}  // namespace

// m_by_id points into m_products, which is not resized after this, so the pointers stay valid;
// with duplicate ids, emplace keeps the first product. Copying is deleted because a copy's map
// would point into the original's vector.
Site::Site(std::vector<Product> products, std::time_t last_modified)
    : m_products(std::move(products)), m_last_modified(last_modified) {
    for (const Product& product : m_products) m_by_id.emplace(product.id, &product);
}

// The transparent comparator lets find take the string_view without building a string.
const Product* Site::product(std::string_view id) const {
    const auto found = m_by_id.find(id);
    return found == m_by_id.end() ? nullptr : found->second;
}

std::string picture_host(std::string_view host_header, std::string_view fallback) {
    // An empty header, one over 261 bytes or one with any byte outside is_host_character is
    // replaced whole by the fallback.
    const bool plain = !host_header.empty() && host_header.size() <= 261 &&
                       std::all_of(host_header.begin(), host_header.end(), is_host_character);
    return std::string(plain ? host_header : fallback);
}

Reply page_reply(const Site& site, const Request& request, std::time_t now) {
    const Coding coding = choose_coding(request.accept_encoding);
    const std::string host = picture_host(request.host.value_or(""), site.own_host());
    // The key holds everything a made page depends on: the coding, the host written into picture
    // addresses, and the full target with its query.
    std::string key = std::string(coding_name(coding)) + "|" + host + "|" + request.target;
    // Holding the shared pointer keeps this page alive for the reply, whatever the cache later
    // drops.
    std::shared_ptr<const MadePage> made = site.made_pages().find(key);
    if (!made) {
        Page page = route(site, request.target, host);
        auto fresh = std::make_shared<MadePage>();
        fresh->status = page.status;
        fresh->type = page.type;
        // The tag names the page as made, before its coding, and the coding.
        fresh->tag = entity_tag(page.body, coding);
        // Compressed only after tagging, so the hash is taken over the uncoded page and the coding
        // is added by name.
        fresh->body = compress_body(page.body, coding);
        made = fresh;
        site.made_pages().keep(key, std::move(fresh));
    }
    // A data file dated in the future must not claim a time after this answer.
    const std::time_t last_modified = std::min(site.last_modified(), now);
    // Only 200 pages carry validators; a 404 is never turned into a 304 and sends no ETag.
    const bool validated = made->status == 200;
    const bool current =
        validated && client_copy_is_current(request.if_none_match, request.if_modified_since,
                                            made->tag, last_modified);

    Reply reply;
    reply.status = current ? 304 : made->status;
    reply.keep_alive = request.keep_alive;
    std::string& head = reply.head;
    head = status_line(reply.status);
    add_field(head, "Date", http_date(now));
    if (!current) {
        add_field(head, "Content-Type", made->type);
        // Content-Length gives the body's size even for HEAD, whose body stays empty, so HEAD gets
        // the same head as GET.
        add_field(head, "Content-Length", std::to_string(made->body.size()));
        if (coding != Coding::identity) add_field(head, "Content-Encoding", coding_name(coding));
        if (request.method != "HEAD") reply.body = made->body;
    }
    // Every page is offered in each coding, so a cache must key it on Accept-Encoding.
    add_field(head, "Vary", "Accept-Encoding");
    if (validated) {
        // Also sent with a 304, so the client can keep validating its copy.
        add_field(head, "ETag", made->tag);
        add_field(head, "Last-Modified", http_date(last_modified));
    }
    add_connection(head, request);
    // The empty line that ends the head.
    head += "\r\n";
    return reply;
}

// With no Vary or validators, and keep_alive left at its default false, so the caller ends the
// connection after sending.
Reply refusal_reply(int status, std::time_t now) {
    Reply reply;
    reply.status = status;
    reply.head = status_line(status);
    add_field(reply.head, "Date", http_date(now));
    if (status == 405) add_field(reply.head, "Allow", "GET, HEAD");
    add_field(reply.head, "Content-Length", "0");
    add_field(reply.head, "Connection", "close");
    reply.head += "\r\n";
    return reply;
}

}  // namespace pricelookup::catalogue
