/*
 * Percent-escapes each byte of a request target that may not stand on an HTTP request line and
 * leaves every other byte, "%" included, unchanged.
 */
#include "fetch/request_target.h"

namespace pricelookup::fetch {
namespace {

bool may_stand_in_target(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;  // control bytes, space, DEL, non-ASCII
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
        case '[':
        case ']':
        case '#':
            return false;
        default:
            return true;
    }
}

}  // namespace

std::string escape_request_target(std::string_view object) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The reservation fits the case with nothing to escape; each escaped byte adds two more
    // characters.
    out.reserve(object.size());
    for (const char ch : object) {
        const auto c = static_cast<unsigned char>(ch);
        if (may_stand_in_target(c)) {
            out.push_back(ch);
        } else {
            // High nibble first, then low: byte 0xC4 gives "%", hex[0xC] = 'C', hex[0x4] = '4', so
            // "%C4".
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace pricelookup::fetch
