// The sample catalogue behind a real cache: nginx with proxy_cache on loopback, as a
// site would put one in front of it. What a browser fetched through the cache must
// not be what the program then gets.

#include <gtest/gtest.h>

#include <string>

#include "listing/listing_parser.h"
#include "listing/page_text.h"
#include "search/page_fetch.h"
#include "tests/catalogue/catalogue_process.h"
#include "tests/catalogue/nginx_process.h"
#include "tests/catalogue/raw_http.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::catalogue {
namespace {

std::string header(const test::RawResponse& response, const std::string& name) {
    const auto found = response.headers.find(name);
    return found == response.headers.end() ? "(none)" : found->second;
}

std::size_t entries_in(const std::string& page) {
    const listing::ListingPattern pattern;
    return listing::find_listing_matches(pattern, page).records.size();
}

TEST(CatalogueBehindACache, TheProgramGetsAPlainPageAfterABrowserGotACompressedOne) {
    if (!test::NginxCache::available())
        GTEST_SKIP() << "no /usr/sbin/nginx (scripts/install-deps.sh installs it)";
    test::clear_proxy_environment();
    test::CatalogueProcess catalogue({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(catalogue.ready()) << catalogue.wait().stderr_text;
    const test::NginxCache cache(catalogue.port());
    ASSERT_TRUE(cache.ready()) << cache.error();

    const std::string target = "/index.php?c=SearchList&keyword=Pro&page=1";
    const std::string browser =
        "GET " + target +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate, br\r\n"
        "Connection: close\r\n\r\n";
    // The browser's copy, twice: the second from the cache.
    const test::RawResponse first = test::raw_exchange(cache.port(), browser);
    EXPECT_EQ(first.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(header(first, "content-encoding"), "br");
    EXPECT_EQ(header(test::raw_exchange(cache.port(), browser), "x-cache-status"), "HIT");

    // The program's own fetch through the same cache: a page it can read.
    const std::string page =
        search::fetch_page("http://127.0.0.1:" + std::to_string(cache.port()) + target);
    EXPECT_EQ(entries_in(page), 20u) << page.substr(0, 200);
    // And a plain client of the cache after it, answered from the cache.
    const test::RawResponse plain = test::raw_get(cache.port(), target);
    EXPECT_EQ(header(plain, "content-encoding"), "(none)");
    EXPECT_EQ(header(plain, "x-cache-status"), "HIT");
    EXPECT_EQ(entries_in(listing::remove_line_breaks(plain.body)), 20u);
}

}  // namespace
}  // namespace pricelookup::catalogue
