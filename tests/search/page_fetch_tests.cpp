// The page fetch against a scripted HTTP server on 127.0.0.1: the body of the read
// becomes page text.

#include <gtest/gtest.h>

#include <string>

#include "fetch/http_read.h"
#include "search/page_fetch.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::search {
namespace {

using namespace std::string_literals;
using test::http_response;
using test::LoopbackServer;
using test::Reply;

Reply ok(std::string_view body) {
    return {http_response("HTTP/1.0 200 OK", {}, body), Reply::Ending::close};
}

// Proxy variables of the machine running the tests must not divert loopback requests.
class PageFetch : public testing::Test {
  protected:
    void SetUp() override { test::clear_proxy_environment(); }
};

TEST_F(PageFetch, CutsAtZeroByteAndRemovesCrLfPairs) {
    const std::string body = "a\r\nb\rc\nd\r\n\xB0\r\n\r\r\ne\0after"s;
    LoopbackServer server({ok(body), ok(body)});
    EXPECT_EQ(fetch::http_read(server.url()), body);
    EXPECT_EQ(fetch_page(server.url()), "ab\rc\nd\xB0\r\n\re");
}

}  // namespace
}  // namespace pricelookup::search
