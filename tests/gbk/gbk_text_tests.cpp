#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gbk/gbk_codec.h"
#include "gbk/gbk_text.h"

namespace pricelookup::gbk {
namespace {

// The conversion the build runs, here at run time on any text.
std::string converted(std::string_view utf8) {
    std::string out;
    detail::for_each_gbk_byte(utf8, [&out](char b) { out += b; });
    return out;
}

std::string utf8_of(std::uint32_t code_point) {
    std::string out;
    if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | code_point >> 6);
    } else {
        out += static_cast<char>(0xE0 | code_point >> 12);
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (code_point & 0x3F));
    return out;
}

// Every character the texts can hold converts as the run-time converter converts it,
// so every text converted while compiling is the same bytes iconv makes of it.
TEST(GbkText, EveryCharacterOfTheTableConvertsAsTheRunTimeConverterDoes) {
    std::size_t characters = 0;
    for (const std::uint32_t entry : table::entries) {
        const std::string utf8 = utf8_of(entry >> 16);
        ASSERT_EQ(converted(utf8), gbk::from_utf8(utf8)) << "U+" << std::hex << (entry >> 16);
        ++characters;
    }
    // GBK's 21886 codes, less those glibc leaves to the private use area's unmapped part.
    EXPECT_GT(characters, 21000u);
}

// The program's kinds of text, in both forms, against the run-time converter.
TEST(GbkText, TextsMatchTheRunTimeConversionOfTheirSource) {
    const TwoForms cases[] = {
        both<"plain ASCII">,
        both<"搜索">,
        both<"运行时出错!\r\n\r\n">,
        both<"“电视”的报价，第 2 页">,
        both<"人民币(元)">,
        both<"€">,
        both<"">,
    };
    for (const TwoForms& c : cases) {
        EXPECT_EQ(c.gbk, gbk::from_utf8(c.utf8)) << c.utf8;
        EXPECT_EQ(c.gbk, converted(c.utf8)) << c.utf8;
    }
}

TEST(GbkText, IsANulTerminatedArrayOfTheGbkBytes) {
    constexpr const char(&price)[5] = text<"价格">;
    EXPECT_EQ(std::string_view(price), "\xBC\xDB\xB8\xF1");
    EXPECT_EQ(price[4], '\0');
    EXPECT_EQ(std::string_view(text<"€">), "\x80");
}

// What the build refuses to compile, here as the run-time error of the same conversion.
TEST(GbkText, RefusesWhatIsNotUtf8OrNotInGbk) {
    const std::string_view cases[] = {
        "a😀b",          // beyond the basic multilingual plane
        "\xE2\x82",      // cut short
        "\xE4\xBBx",     // a continuation byte missing
        "\xC0\x80",      // an overlong form
        "\xED\xA0\x80",  // a surrogate
        "\xFF",          // no UTF-8 lead byte
        "\xE2\x82\xAD",  // U+20AD, a currency sign that GBK lacks
    };
    for (const std::string_view utf8 : cases) {
        EXPECT_THROW(converted(utf8), std::invalid_argument) << testing::PrintToString(utf8);
    }
}

}  // namespace
}  // namespace pricelookup::gbk
