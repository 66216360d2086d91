/*
 * Decides from the method and the framing fields of a request head whether to refuse the request
 * before any body is read. The method is checked first, so a POST gets 405 even when it also
 * announces a huge body. Any Transfer-Encoding, or a Content-Length that is not a small decimal
 * number, gets 413.
 */
#include "catalogue/request_guard.h"

namespace pricelookup::catalogue {
namespace {

// Whether a Content-Length value announces at most max_request_body bytes: decimal
// digits, blanks around them allowed.
bool announces_small_body(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (value.empty()) return false;
    std::size_t length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return false;
        length = length * 10 + static_cast<std::size_t>(c - '0');
        // Checked after each digit, so the running value stays at most 4096 * 10 + 9 and cannot
        // overflow however many digits follow; "4097" fails on its last digit.
        if (length > max_request_body) return false;
    }
    return true;
}

}  // namespace

std::optional<int> refusal_status(std::string_view method,
                                  std::optional<std::string_view> content_length,
                                  std::optional<std::string_view> transfer_encoding) {
    if (method != "GET" && method != "HEAD") return 405;
    if (transfer_encoding) return 413;
    if (content_length && !announces_small_body(*content_length)) return 413;
    return std::nullopt;
}

}  // namespace pricelookup::catalogue
