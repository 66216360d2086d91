// Dates in HTTP headers.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "catalogue/http_date.h"

namespace pricelookup::catalogue {
namespace {

// Formats fixed instants, the epoch included, as a three-letter day name, a two-digit day, a month
// name, a four-digit year and a GMT time.
TEST(HttpDate, WritesImfFixdate) {
    EXPECT_EQ(http_date(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(http_date(1796947200), "Fri, 11 Dec 2026 00:00:00 GMT");
}

// The same instant must be read from all three accepted forms. The second form uses a two-digit
// year, read as 1994 for 94 and 2026 for 26. The third form space-pads a one-digit day. A zone
// other than GMT, an impossible day or hour, an unknown month, a one-digit day in the first form
// and a bare number are all refused.
TEST(HttpDate, ReadsTheThreeFormsAndNothingElse) {
    const struct {
        std::string_view text;
        std::optional<std::time_t> expected;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Fri, 11 Dec 2026 00:00:00 GMT", 1796947200},
        {"Friday, 11-Dec-26 00:00:00 GMT", 1796947200},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 31 Feb 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 25:49:37 GMT", std::nullopt},
        {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
        {"1796947200", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_http_date(c.text), c.expected) << c.text;
    }
}

// Round trip: parsing what http_date writes must give back the same second. 1796947199 is one
// second before the 2026 instant used above.
TEST(HttpDate, ReadsBackWhatItWrites) {
    for (const std::time_t time :
         {std::time_t{0}, std::time_t{951782400}, std::time_t{1796947199}}) {
        EXPECT_EQ(parse_http_date(http_date(time)), time) << time;
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
