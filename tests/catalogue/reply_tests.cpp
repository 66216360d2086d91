// The answers the catalogue makes, as bytes, before any socket: headers every answer
// carries, content negotiation, validators and 304, HEAD against GET.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "catalogue/http_date.h"
#include "catalogue/page_cache.h"
#include "catalogue/product_file.h"
#include "catalogue/reply.h"

namespace pricelookup::catalogue {
namespace {

constexpr std::time_t data_time = 1796947200;  // Fri, 11 Dec 2026 00:00:00 GMT
// One hour after the data time, so Date reads 01:00:00 and differs from Last-Modified.
constexpr std::time_t now = data_time + 3600;

// Built once, from a two-product file. The static keeps one Site, with its made pages, shared by
// every test that calls site().
const Site& site() {
    static const Site instance = [] {
        ProductFile file = parse_product_file(
            "5\tZ1 washer\t10 kg\t\t1999\t2026-01-05\n"
            "9\tZ2 washer\t8 kg\t\t999.50\t2026-01-06\n",
            "test.tsv");
        // An EXPECT inside the lambda charges a parse failure to whichever test first calls
        // site().
        EXPECT_EQ(file.error, "");
        return Site(std::move(file.products), data_time);
    }();
    return instance;
}

// A GET with a fixed Host, every other Request field left at its default; each test sets what it
// needs.
Request get(std::string target) {
    Request request;
    request.method = "GET";
    request.target = std::move(target);
    request.host = "127.0.0.1:8080";
    return request;
}

// Fields are keyed by their exact name. field() returns "(none)" for an absent field, so presence
// and absence compare as plain strings.
struct Head {
    std::string status_line;
    std::map<std::string, std::string> fields;
    std::string field(const std::string& name) const {
        const auto found = fields.find(name);
        return found == fields.end() ? "(none)" : found->second;
    }
};

// Lines are split on CRLF until the empty line ending the head. The first line becomes the status
// line, and each later line is split at ": ". A field name seen twice fails the test.
Head parse_head(const std::string& head) {
    Head parsed;
    EXPECT_TRUE(head.ends_with("\r\n\r\n"));
    std::size_t start = 0;
    for (std::size_t end; (end = head.find("\r\n", start)) != std::string::npos && end > start;
         start = end + 2) {
        const std::string line = head.substr(start, end - start);
        if (parsed.status_line.empty()) {
            parsed.status_line = line;
            continue;
        }
        const std::size_t colon = line.find(": ");
        EXPECT_EQ(parsed.fields.count(line.substr(0, colon)), 0u) << "twice: " << line;
        parsed.fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return parsed;
}

// Both products in the test file have "washer" in their names, so this target gives a found page.
const std::string search = "/index.php?c=SearchList&keyword=washer&page=1";

// Found, picture and missing targets must all carry Date, Vary and a Content-Length equal to the
// body's size, with no Content-Encoding for a client that sent no Accept-Encoding and no
// Accept-Ranges. The final check shows that /images/6.svg, for which no product has id 6, is a 404
// that still has a body.
TEST(PageReply, EveryPageCarriesDateVaryAndItsLength) {
    for (const std::string& target : {search, std::string("/"), std::string("/images/5.svg"),
                                      std::string("/images/6.svg"), std::string("/x")}) {
        const Reply reply = page_reply(site(), get(target), now);
        const Head head = parse_head(reply.head);
        EXPECT_EQ(head.field("Date"), "Fri, 11 Dec 2026 01:00:00 GMT") << target;
        EXPECT_EQ(head.field("Vary"), "Accept-Encoding") << target;
        EXPECT_EQ(head.field("Content-Length"), std::to_string(reply.body.size())) << target;
        EXPECT_EQ(head.field("Content-Encoding"), "(none)") << target;
        EXPECT_EQ(head.field("Accept-Ranges"), "(none)") << target;
        EXPECT_FALSE(reply.body.empty()) << target;
    }
    EXPECT_EQ(parse_head(page_reply(site(), get("/images/6.svg"), now).head).status_line,
              "HTTP/1.1 404 Not Found");
}

TEST(PageReply, FoundPagesHaveAStrongTagAndTheDataFilesTime) {
    const Head head = parse_head(page_reply(site(), get(search), now).head);
    EXPECT_EQ(head.status_line, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.field("Last-Modified"), "Fri, 11 Dec 2026 00:00:00 GMT");
    EXPECT_TRUE(head.field("ETag").starts_with("\"")) << head.field("ETag");
    // Appending "2" turns page=1 into page=12, another page, which must get another tag.
    EXPECT_NE(parse_head(page_reply(site(), get(search + "2"), now).head).field("ETag"),
              head.field("ETag"));
    // A data file dated after the answer does not claim that time.
    const Head early = parse_head(page_reply(site(), get(search), data_time - 10).head);
    EXPECT_EQ(early.field("Last-Modified"), early.field("Date"));
    // A missing page is not validated.
    const Head missing = parse_head(page_reply(site(), get("/x"), now).head);
    EXPECT_EQ(missing.field("ETag"), "(none)");
    EXPECT_EQ(missing.field("Last-Modified"), "(none)");
}

// The page's own tag, or an If-Modified-Since at or after the data time, gives 304. A date one
// second earlier, or another tag, gives 200. The last row shows that a non-matching If-None-Match
// decides over a later If-Modified-Since.
TEST(PageReply, ConditionalRequestsGetNotModifiedWithoutABody) {
    const std::string tag = parse_head(page_reply(site(), get(search), now).head).field("ETag");
    const struct {
        const char* name;
        std::optional<std::string> if_none_match, if_modified_since;
        int status;
    } cases[] = {
        {"its tag", tag, std::nullopt, 304},
        {"another tag", "\"0000\"", std::nullopt, 200},
        {"modified since the data file", std::nullopt, http_date(data_time), 304},
        {"older copy", std::nullopt, http_date(data_time - 1), 200},
        {"another tag and a later date", "\"0000\"", http_date(now), 200},
    };
    for (const auto& c : cases) {
        Request request = get(search);
        request.if_none_match = c.if_none_match;
        request.if_modified_since = c.if_modified_since;
        const Reply reply = page_reply(site(), request, now);
        const Head head = parse_head(reply.head);
        EXPECT_EQ(reply.status, c.status) << c.name;
        // Only 304 answers are checked further. They have no body and no Content-Length, but keep
        // the same ETag, Vary and Date as a full answer.
        if (c.status != 304) continue;
        EXPECT_EQ(head.status_line, "HTTP/1.1 304 Not Modified") << c.name;
        EXPECT_EQ(reply.body, "") << c.name;
        EXPECT_EQ(head.field("Content-Length"), "(none)") << c.name;
        EXPECT_EQ(head.field("ETag"), tag) << c.name;
        EXPECT_EQ(head.field("Vary"), "Accept-Encoding") << c.name;
        EXPECT_EQ(head.field("Date"), http_date(now)) << c.name;
    }
}

// For plain and gzip requests alike, and for found, picture and missing targets, HEAD must give
// GET's head byte for byte, Content-Length included, and no body.
TEST(PageReply, HeadGetsTheHeadOfGetAndNoBody) {
    for (const std::optional<std::string>& coding :
         {std::optional<std::string>(), std::optional<std::string>("gzip")}) {
        for (const std::string& target :
             {search, std::string("/images/5.svg"), std::string("/x")}) {
            Request request = get(target);
            request.accept_encoding = coding;
            const Reply got = page_reply(site(), request, now);
            request.method = "HEAD";
            const Reply head = page_reply(site(), request, now);
            EXPECT_EQ(head.head, got.head) << target;
            EXPECT_EQ(head.body, "") << target;
            EXPECT_FALSE(got.body.empty()) << target;
        }
    }
}

// With br refused by q=0, the client gets gzip. The gzip body must be smaller than the plain one
// and carry a tag of its own.
TEST(PageReply, CompressedOnlyForClientsThatAskAndTaggedApart) {
    Request plain = get(search);
    Request zipped = get(search);
    zipped.accept_encoding = "br;q=0, gzip";
    const Reply a = page_reply(site(), plain, now);
    const Reply b = page_reply(site(), zipped, now);
    EXPECT_EQ(parse_head(b.head).field("Content-Encoding"), "gzip");
    EXPECT_TRUE(b.body.starts_with("\x1f\x8b"));
    EXPECT_LT(b.body.size(), a.body.size());
    EXPECT_NE(parse_head(b.head).field("ETag"), parse_head(a.head).field("ETag"));
    // The identity copy's tag does not validate the gzip copy.
    zipped.if_none_match = parse_head(a.head).field("ETag");
    EXPECT_EQ(page_reply(site(), zipped, now).status, 200);
}

// HTTP/1.0 persists only when keep-alive is asked for, and HTTP/1.1 persists unless told
// otherwise. Connection appears only where the answer departs from that version's default. The
// status line stays HTTP/1.1 for every request version.
TEST(PageReply, ConnectionSaysWhetherItPersists) {
    const struct {
        int version;
        bool keep_alive;
        const char* connection;
    } cases[] = {
        {10, false, "close"},
        {10, true, "keep-alive"},
        {11, true, "(none)"},
        {11, false, "close"},
    };
    for (const auto& c : cases) {
        Request request = get("/");
        request.version = c.version;
        request.keep_alive = c.keep_alive;
        const Reply reply = page_reply(site(), request, now);
        EXPECT_EQ(parse_head(reply.head).field("Connection"), c.connection) << c.version;
        EXPECT_EQ(reply.keep_alive, c.keep_alive) << c.version;
        EXPECT_TRUE(reply.head.starts_with("HTTP/1.1 200 OK\r\n"));
    }
}

// A fresh Site keeps this test's made pages apart from the shared one. After one page, the kept
// bytes exceed the body alone, and the same request must return an identical head and body.
TEST(PageReply, MadePagesAreKeptWithinTheirBoundAndGiveTheSameAnswers) {
    const Site fresh(std::vector<Product>(site().products()), data_time);
    const Reply first = page_reply(fresh, get(search), now);
    EXPECT_GT(fresh.made_pages().bytes(), first.body.size());
    const Reply again = page_reply(fresh, get(search), now);
    EXPECT_EQ(again.head, first.head);
    EXPECT_EQ(again.body, first.body);
    // Each keyword is a page of its own: a client asking for endless keywords never
    // takes the kept pages past their bound.
    for (int i = 0; i < 5000; ++i) {
        // 5000 distinct targets, each over a thousand bytes long, each become a separate page. The
        // kept bytes are checked against made_pages_bytes after every one.
        page_reply(fresh, get(search + "&x=" + std::to_string(i) + std::string(1000, 'a')), now);
        ASSERT_LE(fresh.made_pages().bytes(), made_pages_bytes) << i;
    }
    // After the kept pages have been emptied, the first page is made again with the same bytes.
    EXPECT_EQ(page_reply(fresh, get(search), now).body, first.body);
}

// Each 400-byte page counts as 401 here, so two pages make 802. A page that would pass the bound
// of 1000 empties the cache before it is kept. A page larger than the bound by itself is not kept
// and leaves the existing entries in place.
TEST(PageCache, StartsOverWhenANewPageWouldPassTheBound) {
    PageCache cache(1000);
    const auto page = [](std::size_t size) {
        auto made = std::make_shared<MadePage>();
        made->body.assign(size, 'x');
        return made;
    };
    cache.keep("a", page(400));
    cache.keep("b", page(400));
    EXPECT_NE(cache.find("a"), nullptr);
    EXPECT_EQ(cache.bytes(), 802u);
    cache.keep("c", page(400));  // past the bound: only "c" is kept
    EXPECT_EQ(cache.find("a"), nullptr);
    EXPECT_EQ(cache.find("b"), nullptr);
    EXPECT_NE(cache.find("c"), nullptr);
    EXPECT_EQ(cache.bytes(), 401u);
    cache.keep("d", page(2000));  // larger than the bound: never kept
    EXPECT_EQ(cache.find("d"), nullptr);
    EXPECT_NE(cache.find("c"), nullptr);
}

// Each refusal status gets its reason phrase, a Date, Connection: close and Content-Length 0, and
// the reply is not kept alive. Only 405 lists the allowed methods.
TEST(RefusalReply, EndsTheConnectionWithDateAndNoBody) {
    const struct {
        int status;
        const char* status_line;
    } cases[] = {
        {400, "HTTP/1.1 400 Bad Request"},
        {405, "HTTP/1.1 405 Method Not Allowed"},
        {413, "HTTP/1.1 413 Payload Too Large"},
        {414, "HTTP/1.1 414 URI Too Long"},
        {431, "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    for (const auto& c : cases) {
        const Reply reply = refusal_reply(c.status, now);
        const Head head = parse_head(reply.head);
        EXPECT_EQ(head.status_line, c.status_line);
        EXPECT_EQ(head.field("Date"), http_date(now)) << c.status;
        EXPECT_EQ(head.field("Connection"), "close") << c.status;
        EXPECT_EQ(head.field("Content-Length"), "0") << c.status;
        EXPECT_EQ(head.field("Allow"), c.status == 405 ? "GET, HEAD" : "(none)") << c.status;
        EXPECT_FALSE(reply.keep_alive);
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
