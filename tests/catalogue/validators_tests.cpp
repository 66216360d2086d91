// Entity tags and the conditional requests that use them.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalogue/validators.h"

namespace pricelookup::catalogue {
namespace {

// The tag is a strong tag: a quote, 16 characters from the body bytes, and a quote, 18 in all.
// Equal bytes give equal tags. A coding other than identity adds "-gzip" or "-br" before the
// closing quote, so substr(0, 17) is the shared part.
TEST(EntityTag, IsStrongAndNamesTheBytesAndTheCoding) {
    const std::string tag = entity_tag("<html>a</html>", Coding::identity);
    EXPECT_TRUE(tag.starts_with("\"")) << tag;
    EXPECT_TRUE(tag.ends_with("\"")) << tag;
    EXPECT_EQ(tag.size(), 18u) << tag;
    EXPECT_EQ(entity_tag("<html>a</html>", Coding::identity), tag);
    EXPECT_NE(entity_tag("<html>b</html>", Coding::identity), tag);
    EXPECT_EQ(entity_tag("<html>a</html>", Coding::gzip), tag.substr(0, 17) + "-gzip\"");
    EXPECT_EQ(entity_tag("<html>a</html>", Coding::br), tag.substr(0, 17) + "-br\"");
}

// When If-None-Match is present, it alone decides. It is current if any listed tag matches, with a
// "W/" prefix ignored, spaces allowed around the commas, and "*" matching everything; an unquoted
// "abc" does not match. Only when If-None-Match is absent does If-Modified-Since count: it is
// current when the date is at or after `modified`, and a date that cannot be read means not
// current.
TEST(ConditionalRequest, IfNoneMatchDecidesBeforeIfModifiedSince) {
    const std::string tag = "\"abc\"";
    const std::time_t modified = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    const std::optional<std::string> none;
    const struct {
        const char* name;
        std::optional<std::string> if_none_match, if_modified_since;
        bool current;
    } cases[] = {
        {"no condition", none, none, false},
        {"the tag", "\"abc\"", none, true},
        {"the tag among others", "\"x\", \"abc\" , \"y\"", none, true},
        {"the tag weak", "W/\"abc\"", none, true},
        {"any tag", "*", none, true},
        {"another tag", "\"abd\"", none, false},
        {"the tag without quotes", "abc", none, false},
        {"modified at that second", none, "Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"asked later", none, "Mon, 07 Nov 1994 00:00:00 GMT", true},
        {"asked earlier", none, "Sun, 06 Nov 1994 08:49:36 GMT", false},
        {"not a date", none, "yesterday", false},
        {"another tag wins over a later date", "\"x\"", "Mon, 07 Nov 1994 00:00:00 GMT", false},
        {"the tag wins over an earlier date", "\"abc\"", "Sat, 01 Jan 1994 00:00:00 GMT", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client_copy_is_current(c.if_none_match, c.if_modified_since, tag, modified),
                  c.current)
            << c.name;
    }
}

}  // namespace
}  // namespace pricelookup::catalogue
