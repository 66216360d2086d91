/*
 * Table tests for the two text steps ahead of the parser. bytes_to_text keeps only the bytes
 * before the first zero byte. remove_line_breaks drops each CR LF pair while stepping over
 * double-byte characters, so a CR or LF that is the trail byte of a lead byte is kept. Each suite
 * runs a list of named input and expected pairs.
 */
#include <gtest/gtest.h>

#include "gbk/gbk_text.h"
#include "listing/page_text.h"

namespace pricelookup::listing {
namespace {

using namespace std::string_literals;

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

class BytesToText : public testing::TestWithParam<TextCase> {};

TEST_P(BytesToText, CutsAtTheFirstZeroByte) {
    EXPECT_EQ(bytes_to_text(GetParam().input), GetParam().expected);
}

// The s suffix builds std::string values whose length counts the embedded zero bytes. Built from a
// plain char pointer, the input would already end at the first zero.
INSTANTIATE_TEST_SUITE_P(Cases, BytesToText,
                         testing::Values(TextCase{"no_bytes", "", ""},
                                         TextCase{"no_zero_byte", gbk::text<"ab你">,
                                                  gbk::text<"ab你">},
                                         TextCase{"zero_in_the_middle", "ab\0cd\0e"s, "ab"},
                                         TextCase{"zero_first", "\0abc"s, ""}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

class RemoveLineBreaks : public testing::TestWithParam<TextCase> {};

TEST_P(RemoveLineBreaks, DropsEachCrLfPairScanningDoubleByteCharacters) {
    EXPECT_EQ(remove_line_breaks(GetParam().input), GetParam().expected);
}

// Example cr_cr_lf: the first CR has no LF after it and stays, and the CR LF that follows is
// dropped, leaving "\r". In lead_byte_takes_a_lf, the LF is taken as the trail of the lead byte,
// and only the later CR LF goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveLineBreaks,
    testing::Values(TextCase{"empty", "", ""},
                    TextCase{"pairs_go_lone_breaks_stay", "a\r\nb\rc\nd\r\n", "ab\rc\nd"},
                    TextCase{"cr_cr_lf", "\r\r\n", "\r"},
                    TextCase{"lf_cr_is_no_pair", "\n\r", "\n\r"},
                    TextCase{"cr_after_lead_byte_is_its_trail", "\xB0\r\n", "\xB0\r\n"},
                    TextCase{"pair_after_whole_character", gbk::text<"你\r\nx">, gbk::text<"你x">},
                    TextCase{"lead_byte_takes_a_lf", "\xC4\n\r\n", "\xC4\n"},
                    TextCase{"lone_lead_byte_at_the_end", "x\r\n\xC4", "x\xC4"},
                    TextCase{"single_cr", "\r", "\r"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace pricelookup::listing
