// The request parser: what it keeps of a head, and where it stops one.

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <string>

#include "catalogue/request_parser.h"
#include "gbk/gbk_text.h"

namespace pricelookup::catalogue {
namespace {

namespace http = boost::beast::http;

// Feeds `text` as it would arrive, in one piece; gives the parser's last error.
boost::beast::error_code feed(RequestParser& parser, const std::string& text) {
    // Stays "no error" if the text is empty or the head was already complete before the first put.
    boost::beast::error_code error;
    std::size_t used = 0;
    // put may take fewer bytes than offered, so the rest is offered again from `used`. Feeding
    // stops at the end of the head, so no body bytes are given to the parser.
    while (used < text.size() && !parser.is_header_done()) {
        const std::size_t n =
            parser.put(boost::asio::buffer(text.data() + used, text.size() - used), error);
        // An error such as header_limit ends the feed and is returned. A zero-byte step with no
        // error would otherwise loop forever.
        if (error || n == 0) break;
        used += n;
    }
    return error;
}

std::string fields(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "X-" + std::to_string(i) + ": a\r\n";
    return text;
}

// The GBK target bytes come back exactly as sent, and the version is reported as 11 for HTTP/1.1.
// Accept-Encoding matches whichever case its name is sent in, and its values are joined in the
// order they arrived.
TEST(RequestParser, KeepsTheFieldsAnAnswerDependsOn) {
    RequestParser parser;
    const boost::beast::error_code error = feed(
        parser,
        gbk::text<"GET /index.php?keyword=电 HTTP/1.1\r\nHost: a:1\r\nAccept-Encoding: br\r\n"
                  "User-Agent: x\r\naccept-encoding: gzip\r\nIf-None-Match: \"t\"\r\n"
                  "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 0\r\n\r\n">);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(parser.is_header_done());
    const Request& request = parser.request();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, gbk::text<"/index.php?keyword=电">);
    EXPECT_EQ(request.version, 11);
    EXPECT_EQ(request.host, "a:1");
    EXPECT_EQ(request.accept_encoding, "br, gzip");  // sent twice: one list
    EXPECT_EQ(request.if_none_match, "\"t\"");
    EXPECT_EQ(request.if_modified_since, "Sun, 06 Nov 1994 08:49:37 GMT");
    // The length comes back as the raw header text, not a number, and the missing
    // Transfer-Encoding as an empty optional. This matches the optional string_views that
    // refusal_status takes.
    EXPECT_EQ(parser.content_length(), "0");
    EXPECT_EQ(parser.transfer_encoding(), std::nullopt);
}

// HTTP/1.0 persists only with "Connection: keep-alive", matched in any case. HTTP/1.1 persists
// unless "Connection: close" is sent.
TEST(RequestParser, KnowsWhichConnectionsPersist) {
    const struct {
        const char* head;
        bool keep_alive;
    } cases[] = {
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        // Each head gets a fresh parser, because one parser holds the state of a single request.
        RequestParser parser;
        ASSERT_FALSE(feed(parser, c.head)) << c.head;
        EXPECT_EQ(parser.request().keep_alive, c.keep_alive) << c.head;
    }
}

// 100 fields pass and the 101st stops the parse. A single field or a request line longer than 64
// KiB also stops it. has_request_line tells whether the request line was finished before the stop,
// which is false only when the line itself is too long.
TEST(RequestParser, StopsAtTheFieldCountAndTheHeadSize) {
    const struct {
        const char* name;
        std::string head;
        bool stopped, too_many_fields, has_request_line;
    } cases[] = {
        {"100 fields", "GET / HTTP/1.1\r\n" + fields(100) + "\r\n", false, false, true},
        {"101 fields", "GET / HTTP/1.1\r\n" + fields(101) + "\r\n", true, true, true},
        {"a million fields", "GET / HTTP/1.1\r\n" + fields(1'000'000) + "\r\n", true, true, true},
        {"one field past 64 KiB", "GET / HTTP/1.1\r\nX: " + std::string(65536, 'a') + "\r\n\r\n",
         true, false, true},
        {"a request line past 64 KiB", "GET /" + std::string(65536, 'a') + " HTTP/1.1\r\n\r\n",
         true, false, false},
    };
    for (const auto& c : cases) {
        RequestParser parser;
        const boost::beast::error_code error = feed(parser, c.head);
        // Both limits report the same header_limit error, so too_many_fields is the only way to
        // tell the field count from the size.
        EXPECT_EQ(error == http::error::header_limit, c.stopped)
            << c.name << ": " << error.message();
        EXPECT_EQ(parser.too_many_fields(), c.too_many_fields) << c.name;
        EXPECT_EQ(parser.has_request_line(), c.has_request_line) << c.name;
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
