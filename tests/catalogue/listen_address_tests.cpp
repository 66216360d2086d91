// The HOST:PORT of the command line, and log lines that requests cannot forge.

#include <gtest/gtest.h>

#include <optional>

#include "catalogue/listen_address.h"
#include "catalogue/listen_backlog.h"
#include "catalogue/reply.h"
#include "catalogue/request_log.h"

namespace pricelookup::catalogue {
namespace {

// A missing port means 80. An IPv6 host must be bracketed, and the brackets are not kept in the
// stored host. Ports above 65535, empty ports, signed ports and ports with non-digits are refused.
// So are an empty host, an unclosed bracket, and a closing bracket followed by anything but a
// colon.
TEST(ParseListenAddress, Cases) {
    const struct {
        std::string_view text;
        std::optional<ListenAddress> expected;
    } cases[] = {
        {"127.0.0.1:18080", ListenAddress{"127.0.0.1", 18080}},
        {"127.0.0.1:0", ListenAddress{"127.0.0.1", 0}},
        {"localhost", ListenAddress{"localhost", 80}},
        {"[::1]:8080", ListenAddress{"::1", 8080}},
        {"[::1]", ListenAddress{"::1", 80}},
        {"host:65535", ListenAddress{"host", 65535}},
        {"host:65536", std::nullopt},
        {"host:", std::nullopt},
        {"host:8o", std::nullopt},
        {"host:-1", std::nullopt},
        {":8080", std::nullopt},
        {"", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]8080", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_listen_address(c.text), c.expected) << c.text;
    }
}

// Brackets come back around an IPv6 host, so the text can be parsed again. Port 0 is written as it
// stands.
TEST(ListenAddressText, WritesIpv6InBrackets) {
    EXPECT_EQ(listen_address_text({"::1", 8080}), "[::1]:8080");
    EXPECT_EQ(listen_address_text({"127.0.0.1", 0}), "127.0.0.1:0");
}

// parse_backlog takes a positive decimal number, optionally followed by one newline. Empty text,
// zero, negatives and trailing characters give nullopt.
TEST(ListenBacklog, TakesTheSystemsQueueLength) {
    EXPECT_EQ(parse_backlog("4096\n"), 4096);
    EXPECT_EQ(parse_backlog("128"), 128);
    EXPECT_EQ(parse_backlog(""), std::nullopt);
    EXPECT_EQ(parse_backlog("0\n"), std::nullopt);
    EXPECT_EQ(parse_backlog("-1\n"), std::nullopt);
    EXPECT_EQ(parse_backlog("4096x"), std::nullopt);
    EXPECT_GE(listen_backlog(), 128);  // every kernel since 2.6 allows at least this much
}

// CR, LF, the double quote and the non-ASCII byte are percent-encoded in the target. A request
// therefore cannot begin a second log line or close the quoted part early. The resulting line is
// the address, then the quoted method, target and version, then status and body size.
TEST(RequestLogLine, BytesThatCouldEndOrFakeALineAreEscaped) {
    EXPECT_EQ(
        request_log_line("127.0.0.1", "GET", "/a\r\n127.0.0.1 \"GET /x\xB5", "HTTP/1.0", 200, 12),
        "127.0.0.1 \"GET /a%0D%0A127.0.0.1 %22GET /x%B5 HTTP/1.0\" 200 12");
}

// The Host header is used only when it is a plain host with an optional port. Empty text, quotes,
// angle brackets, a slash or a space make picture_host fall back to its second argument.
TEST(PictureHost, TakesOnlyPlainHostsFromTheRequest) {
    const struct {
        std::string_view header;
        std::string_view expected;
    } cases[] = {
        {"127.0.0.1:5000", "127.0.0.1:5000"},
        {"catalogue.example:80", "catalogue.example:80"},
        {"[::1]:5000", "[::1]:5000"},
        {"", "own:1"},
        {"a\"><b alt=\"x", "own:1"},
        {"evil.example/path", "own:1"},
        {"a b", "own:1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picture_host(c.header, "own:1"), c.expected) << c.header;
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
