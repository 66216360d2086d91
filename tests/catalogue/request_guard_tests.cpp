// Which requests the catalogue refuses before reading their body.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "catalogue/request_guard.h"

namespace pricelookup::catalogue {
namespace {

// One table row. An empty optional in content_length or transfer_encoding means that header is
// absent. An empty refusal means the request passes; otherwise refusal holds the expected status.
struct Case {
    const char* name;
    std::string_view method;
    std::optional<std::string_view> content_length;
    std::optional<std::string_view> transfer_encoding;
    std::optional<int> refusal;
};

TEST(RequestGuard, RefusesOtherMethodsAndBodiesBeyondAFewKib) {
    // The method is judged first: anything other than upper-case "GET" or "HEAD" gets 405 whatever
    // its body, so "POST announcing 2 GiB" gets 405, not 413. For GET, a Content-Length up to 4096
    // passes even with spaces around it. A longer, garbled, negative, empty or over-64-bit length
    // gets 413, and so does a chunked body.
    const Case cases[] = {
        {"plain GET", "GET", std::nullopt, std::nullopt, std::nullopt},
        {"HEAD", "HEAD", std::nullopt, std::nullopt, std::nullopt},
        {"GET with an empty body", "GET", "0", std::nullopt, std::nullopt},
        {"GET with a body at the limit", "GET", " 4096 ", std::nullopt, std::nullopt},
        {"GET with a body past the limit", "GET", "4097", std::nullopt, 413},
        {"GET announcing 2 GiB", "GET", "2147483648", std::nullopt, 413},
        {"GET announcing more than 64 bits", "GET", "99999999999999999999999", std::nullopt, 413},
        {"GET with a garbled length", "GET", "12ab", std::nullopt, 413},
        {"GET with a negative length", "GET", "-1", std::nullopt, 413},
        {"GET with an empty length", "GET", "", std::nullopt, 413},
        {"GET with a chunked body", "GET", std::nullopt, "chunked", 413},
        {"POST announcing 2 GiB", "POST", "2147483648", std::nullopt, 405},
        {"POST without a body", "POST", std::nullopt, std::nullopt, 405},
        {"PUT", "PUT", "10", std::nullopt, 405},
        {"lower-case get", "get", std::nullopt, std::nullopt, 405},
    };
    for (const Case& c : cases) {
        // The row's name goes into the failure message, so a broken row can be found in the table.
        EXPECT_EQ(refusal_status(c.method, c.content_length, c.transfer_encoding), c.refusal)
            << c.name;
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
