#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fetch/content_length.h"
#include "fetch/read_chunk_size.h"

namespace pricelookup::fetch {
namespace {

struct ChunkCase {
    const char* name;
    std::optional<std::string> content_length;
    std::size_t chunk_size;
};

class ReadChunkSize : public testing::TestWithParam<ChunkCase> {};

// The header's value as the fetch reads it once, then the chunk size of that length: a
// value that announces no length (see announced_body_length) gets the default size.
TEST_P(ReadChunkSize, FollowsTheAnnouncedLength) {
    const auto& value = GetParam().content_length;
    const std::optional<std::size_t> announced =
        announced_body_length(value ? std::optional<std::string_view>(*value) : std::nullopt);
    EXPECT_EQ(read_chunk_size(announced), GetParam().chunk_size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChunkSize,
    testing::Values(
        ChunkCase{"missing", std::nullopt, 10240}, ChunkCase{"empty", "", 10240},
        ChunkCase{"zero", "0", 10240}, ChunkCase{"one", "1", 2},
        ChunkCase{"five_hundred", "500", 501},
        ChunkCase{"just_below_the_maximum", "102398", 102399},
        ChunkCase{"one_less_than_the_maximum", "102399", 102400},
        ChunkCase{"the_maximum", "102400", 102400}, ChunkCase{"far_above", "5000000", 102400},
        ChunkCase{"digits_beyond_any_integer", "99999999999999999999999999999", 10240},
        // Blanks around the digits are allowed, however many.
        ChunkCase{"thirty_one_characters", std::string(27, ' ') + "1234", 1235},
        ChunkCase{"thirty_two_characters", std::string(28, ' ') + "1234", 1235},
        ChunkCase{"white_space_other_than_blanks", " \t\n\v\f\r500", 10240},
        ChunkCase{"plus_sign", "+500", 10240}, ChunkCase{"minus_sign", "-500", 10240},
        ChunkCase{"minus_zero", "-0", 10240}, ChunkCase{"digits_then_letters", "12ab34", 10240},
        ChunkCase{"space_after_sign", "+ 5", 10240}, ChunkCase{"no_digits", "abc", 10240}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace pricelookup::fetch
