#pragma once

// Fetching a result page: the body of an HTTP read as page text.
// Failures never surface as errors: they give an empty or a shortened result.

#include <string>
#include <string_view>

#include "fetch/fetch_limits.h"

namespace pricelookup::search {

// http_read, then bytes_to_text, then remove_line_breaks.
//   body "a\r\nb\0c" -> "ab"      ""  -> "" and nothing is sent
std::string fetch_page(std::string_view address, const fetch::FetchLimits& limits = {});

}  // namespace pricelookup::search
