/*
 * Reads the HTTP body, cuts it at the first zero byte, then removes each CR LF pair.
 */
#include "search/page_fetch.h"

#include "fetch/http_read.h"
#include "listing/page_text.h"

namespace pricelookup::search {

std::string fetch_page(std::string_view address, const fetch::FetchLimits& limits) {
    return listing::remove_line_breaks(listing::bytes_to_text(fetch::http_read(address, limits)));
}

}  // namespace pricelookup::search
