/*
 * Makes entity tags and answers conditional requests. entity_tag hashes the uncoded page with
 * 64-bit FNV-1a into 16 hex digits and appends the coding's name for any coding other than
 * identity. client_copy_is_current lets If-None-Match decide whenever it is sent; otherwise it
 * compares an If-Modified-Since date with the last-modified time.
 */
#include "catalogue/validators.h"

#include <cstdint>
#include <cstdio>

#include "catalogue/http_date.h"

namespace pricelookup::catalogue {
namespace {

// FNV-1a, 64 bits: quick, and stable from run to run.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string entity_tag(std::string_view body, Coding coding) {
    char hex[17];
    // 17 bytes hold the 16 hex digits and the terminator; the zero padding gives every hash the
    // same length.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(body)));
    std::string tag = "\"";
    tag += hex;
    if (coding != Coding::identity) {
        tag += '-';
        tag += coding_name(coding);
    }
    tag += '"';
    return tag;
}

bool none_match_names(std::string_view if_none_match, std::string_view tag) {
    // "*" matches only as the whole trimmed value, and then it matches any tag.
    if (trim(if_none_match) == "*") return true;
    std::string_view rest = if_none_match;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string_view member = trim(rest.substr(0, comma));
        if (member.starts_with("W/")) member.remove_prefix(2);
        if (member == tag) return true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

bool client_copy_is_current(const std::optional<std::string>& if_none_match,
                            const std::optional<std::string>& if_modified_since,
                            std::string_view tag, std::time_t last_modified) {
    if (if_none_match) return none_match_names(*if_none_match, tag);
    if (!if_modified_since) return false;
    const std::optional<std::time_t> since = parse_http_date(trim(*if_modified_since));
    // An unparsable date leaves the copy stale; a date at or after last_modified makes it current.
    return since && last_modified <= *since;
}

}  // namespace pricelookup::catalogue
