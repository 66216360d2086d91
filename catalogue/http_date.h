#pragma once

// Dates in HTTP headers (Date, Last-Modified, If-Modified-Since), always GMT.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace pricelookup::catalogue {

// The preferred form, IMF-fixdate.
//   784111777 -> "Sun, 06 Nov 1994 08:49:37 GMT"
std::string http_date(std::time_t time);

// Any of the three forms a recipient has to accept: IMF-fixdate, the obsolete RFC 850
// form and asctime's; none for anything else.
//   "Sun, 06 Nov 1994 08:49:37 GMT" -> 784111777   "Sunday, 06-Nov-94 08:49:37 GMT" -> 784111777
//   "Sun Nov  6 08:49:37 1994" -> 784111777          "yesterday" -> none
std::optional<std::time_t> parse_http_date(std::string_view text);

}  // namespace pricelookup::catalogue
