/*
 * Checks parse_page_address against a table in which each address either yields an expected url,
 * host and port or must be refused. The rows sit in pairs on each side of a length limit: a host
 * of 255 bytes passes and 256 fails, an object of 2047 passes and 2048 fails, a user of 127 passes
 * and 128 fails. The fragment is cut from the url but still counts towards the object's length.
 * Bytes outside ASCII and spaces are percent-escaped while existing escapes and dot segments stay
 * as written, and the port defaults to 80 or 443 by scheme.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fetch/page_address.h"
#include "gbk/gbk_text.h"

namespace pricelookup::fetch::detail {
namespace {

// One row of the table; its name becomes the gtest test name, so it must be unique and made of
// letters, digits and underscores.
struct AddressCase {
    const char* name;
    std::string address;
    std::optional<std::string> url;  // nothing: the address is not requested
    // Compared only when url holds a value; refused rows leave host empty and port 0.
    std::string host = {};
    int port = 0;
};

class ParsePageAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(ParsePageAddress, SplitsAndChecksTheParts) {
    const AddressCase& c = GetParam();
    const std::optional<PageAddress> parsed = parse_page_address(c.address);
    // An assertion, so that a mismatch returns before parsed or c.url is dereferenced.
    ASSERT_EQ(parsed.has_value(), c.url.has_value());
    if (!parsed) return;
    EXPECT_EQ(parsed->url, *c.url);
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
}

std::string with_object_of(std::size_t length, std::string_view tail = "") {
    std::string object = "/" + std::string(length - 1 - tail.size(), 'o') + std::string(tail);
    return "http://h" + object;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePageAddress,
    testing::Values(
        AddressCase{"http_default_port", "http://cat.example/x?k=1", "http://cat.example/x?k=1",
                    "cat.example", 80},
        AddressCase{"https_default_port", "https://cat.example", "https://cat.example",
                    "cat.example", 443},
        AddressCase{"explicit_port", "http://127.0.0.1:8080/p", "http://127.0.0.1:8080/p",
                    "127.0.0.1", 8080},
        AddressCase{"fragment_cut", "http://h/p?k=a#b#c", "http://h/p?k=a", "h", 80},
        AddressCase{"query_without_path", "http://h?k=a", "http://h?k=a", "h", 80},
        AddressCase{"object_escaped_not_decoded", gbk::text<"http://h/?k=你 %20">,
                    "http://h/?k=%C4%E3%20%20", "h", 80},
        AddressCase{"dot_segments_kept", "http://h/a/../b", "http://h/a/../b", "h", 80},
        AddressCase{"no_scheme", "cat.example/x", std::nullopt},
        AddressCase{"no_host", "http://", std::nullopt},
        AddressCase{"space_in_host", "http://a b/x", std::nullopt},
        AddressCase{"host_of_255", "http://" + std::string(255, 'h') + "/",
                    "http://" + std::string(255, 'h') + "/", std::string(255, 'h'), 80},
        AddressCase{"host_of_256", "http://" + std::string(256, 'h') + "/", std::nullopt},
        AddressCase{"object_of_2047", with_object_of(2047), with_object_of(2047), "h", 80},
        AddressCase{"object_of_2048", with_object_of(2048), std::nullopt},
        AddressCase{"fragment_counts_towards_the_object", with_object_of(2048, "#f"), std::nullopt},
        AddressCase{"user_of_127", "http://" + std::string(127, 'u') + "@h/",
                    "http://" + std::string(127, 'u') + "@h/", "h", 80},
        AddressCase{"user_of_128", "http://" + std::string(128, 'u') + "@h/", std::nullopt},
        AddressCase{"password_of_128", "http://u:" + std::string(128, 'p') + "@h/", std::nullopt}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace pricelookup::fetch::detail
