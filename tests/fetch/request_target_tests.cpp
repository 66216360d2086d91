/*
 * Table-driven checks of escape_request_target. Each case pairs input bytes with the exact target
 * expected, covering an untouched query, GBK and other high bytes, controls and NUL, printables a
 * target may not hold, and a percent sign that passes through unchanged.
 */
#include <gtest/gtest.h>

#include "fetch/request_target.h"
#include "gbk/gbk_text.h"

namespace pricelookup::fetch {
namespace {

using namespace std::string_literals;

// `name` becomes the test's name, `object` holds the input bytes and `target` the whole expected
// output, with hex digits written in upper case.
struct EscapeCase {
    const char* name;
    std::string object;
    std::string target;
};

class EscapeRequestTarget : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeRequestTarget, WritesOnlyUnsafeBytesAsPercentHex) {
    EXPECT_EQ(escape_request_target(GetParam().object), GetParam().target);
}

// The percent case shows that an existing %41 is neither escaped again nor decoded, and a bare or
// malformed % is left alone. The empty case shows that no bytes in gives no bytes out.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeRequestTarget,
    testing::Values(EscapeCase{"plain_query_unchanged", "/index.php?c=SearchList&keyword=ab&page=1",
                               "/index.php?c=SearchList&keyword=ab&page=1"},
                    EscapeCase{"gbk_bytes", gbk::text<"/?k=你好">, "/?k=%C4%E3%BA%C3"},
                    EscapeCase{"highest_and_lowest_byte", "\xFF\x80", "%FF%80"},
                    EscapeCase{"space_and_controls", " \t\r\n\x01\x7F"s + '\0',
                               "%20%09%0D%0A%01%7F%00"},
                    EscapeCase{"percent_is_never_touched", "/a%41%zz%", "/a%41%zz%"},
                    EscapeCase{"printables_a_target_may_not_hold", "\"<>\\^`{|}[]#",
                               "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D%23"},
                    EscapeCase{"sub_delims_and_path_characters", "/-._~!$&'()*+,;=:@?/",
                               "/-._~!$&'()*+,;=:@?/"},
                    EscapeCase{"empty", "", ""}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace pricelookup::fetch
