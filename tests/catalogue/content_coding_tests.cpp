// Which coding an answer goes out in, from the client's Accept-Encoding.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "catalogue/body_compression.h"
#include "catalogue/content_coding.h"

namespace pricelookup::catalogue {
namespace {

// Each row pairs an Accept-Encoding value, or no header at all, with the coding choose_coding must
// pick. A q tie goes to br, a q of zero refuses a coding, and "*" stands for every coding the
// header does not name. A member whose q is out of range or not a number is dropped: in the
// malformed row both gzip and br go, leaving identity.
TEST(ContentCoding, HonoursQValuesAndFallsBackToIdentity) {
    const struct {
        const char* name;
        std::optional<std::string_view> header;
        Coding expected;
    } cases[] = {
        {"no header (the program's own fetch)", std::nullopt, Coding::identity},
        {"empty header", "", Coding::identity},
        {"gzip", "gzip", Coding::gzip},
        {"gzip and br tie: br", "gzip, br", Coding::br},
        {"a browser's list", "gzip, deflate, br, zstd", Coding::br},
        {"q=0 refuses gzip", "gzip;q=0", Coding::identity},
        {"q=0 refuses br, gzip wanted", "br;q=0, gzip;q=1", Coding::gzip},
        {"higher q wins", "br;q=0.5, gzip;q=0.8", Coding::gzip},
        {"q with blanks and capitals", "GZIP ; Q=0.9 , BR;q=0.1", Coding::gzip},
        {"q=0.000 refuses", "gzip;q=0.000", Coding::identity},
        {"star covers what is not named", "*;q=0.5, br;q=0", Coding::gzip},
        {"star refused, gzip named", "*;q=0, gzip", Coding::gzip},
        {"star refuses everything", "*;q=0", Coding::identity},
        {"identity refused and nothing else offered", "identity;q=0", Coding::identity},
        {"x-gzip is gzip", "x-gzip", Coding::gzip},
        {"unknown codings only", "compress, deflate", Coding::identity},
        {"malformed q ignores the member", "gzip;q=2, br;q=abc", Coding::identity},
        {"a q of 1.0", "br;q=1.0", Coding::br},
    };
    // The row's name is streamed into each failure message, so a failing case can be found among
    // the others.
    for (const auto& c : cases) {
        EXPECT_EQ(choose_coding(c.header), c.expected) << c.name;
    }
}

// Two hundred near-identical list lines compress well, so gzip and br must each bring the page
// below a quarter of its size. A second call must give byte-identical output. The identity coding
// must hand the body back unchanged.
TEST(ContentCoding, CompressedBodiesAreSmallerAndTheSameEachTime) {
    std::string page;
    for (int i = 0; i < 200; ++i)
        page += "<li class=\"entry\">product " + std::to_string(i) + "</li>\r\n";
    // coding_name labels each failure with the coding under test, since both codings run through
    // the same checks.
    for (const Coding coding : {Coding::gzip, Coding::br}) {
        const std::string once = compress_body(page, coding);
        EXPECT_LT(once.size(), page.size() / 4) << coding_name(coding);
        EXPECT_EQ(compress_body(page, coding), once) << coding_name(coding);
    }
    EXPECT_TRUE(compress_body(page, Coding::gzip).starts_with("\x1f\x8b"));
    EXPECT_EQ(compress_body(page, Coding::identity), page);
    EXPECT_FALSE(compress_body("", Coding::br).empty());  // a Brotli stream even for nothing
}

}  // namespace
}  // namespace pricelookup::catalogue
