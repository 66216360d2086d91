#pragma once

// The program's own texts, written in UTF-8 in the source, as the GBK bytes the program
// works with. The conversion runs while compiling, against a table the build makes
// from glibc's CP936 converter (gbk_table_generator.cpp), so that any compiler turns
// the same source into the same bytes and a text with a character GBK lacks does not
// build. The texts are static arrays, as string literals are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "gbk/gbk_table.h"

namespace pricelookup::gbk {

// A UTF-8 string literal as a template argument.
//   Utf8Literal{"价格"}.utf8() → "价格" (6 bytes of UTF-8)
template <std::size_t N>
struct Utf8Literal {
    constexpr Utf8Literal(const char (&literal)[N]) { std::copy_n(literal, N, bytes); }
    constexpr std::string_view utf8() const { return {bytes, N - 1}; }
    char bytes[N]{};
};

namespace detail {

// Not constant expressions: a call while a text is converted stops the build, naming
// the fault. Called at run time (as the tests do), they throw.
[[noreturn]] inline void text_is_not_utf8() {
    throw std::invalid_argument("text is not UTF-8");
}
[[noreturn]] inline void text_has_a_character_gbk_lacks() {
    throw std::invalid_argument("text has a character that GBK lacks");
}

struct Character {
    std::uint32_t code_point;
    std::size_t length;
};

// The character at the start of `utf8`: ASCII or a sequence of two or three bytes
// (GBK holds nothing beyond the basic multilingual plane).
//   "价格" → {U+4EF7, 3}
constexpr Character first_character(std::string_view utf8) {
    const auto byte = [utf8](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const auto continued = [&](std::size_t length) {
        if (utf8.size() < length) text_is_not_utf8();
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0u) != 0x80u) text_is_not_utf8();
        }
    };
    if (byte(0) < 0x80u) return {byte(0), 1};
    if (byte(0) >= 0xC2u && byte(0) <= 0xDFu) {
        continued(2);
        return {(byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
    }
    if (byte(0) >= 0xE0u && byte(0) <= 0xEFu) {
        continued(3);
        const std::uint32_t code_point =
            (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        if (code_point < 0x800u || (code_point >= 0xD800u && code_point <= 0xDFFFu)) {
            text_is_not_utf8();
        }
        return {code_point, 3};
    }
    text_has_a_character_gbk_lacks();
}

// The GBK code of a character beyond ASCII: one byte (the euro sign, 0x80) or two.
//   U+4EF7 → 0xBCDB
constexpr std::uint16_t gbk_code(std::uint32_t code_point) {
    const auto* const end = std::end(table::entries);
    const auto* const found = std::lower_bound(std::begin(table::entries), end, code_point << 16);
    if (found == end || *found >> 16 != code_point) text_has_a_character_gbk_lacks();
    return static_cast<std::uint16_t>(*found & 0xFFFFu);
}

// Calls `put` with each GBK byte of `utf8`, in order.
template <typename Put>
constexpr void for_each_gbk_byte(std::string_view utf8, Put put) {
    while (!utf8.empty()) {
        const Character character = first_character(utf8);
        utf8.remove_prefix(character.length);
        if (character.code_point < 0x80u) {
            put(static_cast<char>(character.code_point));
            continue;
        }
        const std::uint16_t code = gbk_code(character.code_point);
        if (code > 0xFFu) put(static_cast<char>(code >> 8));
        put(static_cast<char>(code & 0xFFu));
    }
}

constexpr std::size_t gbk_size(std::string_view utf8) {
    std::size_t size = 0;
    for_each_gbk_byte(utf8, [&size](char) { ++size; });
    return size;
}

template <std::size_t N>
struct Bytes {
    char text[N];
};

template <std::size_t N>
constexpr Bytes<N> gbk_bytes(std::string_view utf8) {
    Bytes<N> bytes{};
    std::size_t size = 0;
    for_each_gbk_byte(utf8, [&bytes, &size](char b) { bytes.text[size++] = b; });
    return bytes;
}

template <Utf8Literal Utf8>
struct Converted {
    static constexpr Bytes<gbk_size(Utf8.utf8()) + 1> value =
        gbk_bytes<gbk_size(Utf8.utf8()) + 1>(Utf8.utf8());
};

}  // namespace detail

// The GBK form of a UTF-8 literal: a NUL-terminated static array of GBK bytes, used
// as a string literal would be.
//   gbk::text<"价格"> → "\xBC\xDB\xB8\xF1";  gbk::text<"第 "> → "\xB5\xDA "
template <Utf8Literal Utf8>
inline constexpr const auto& text = detail::Converted<Utf8>::value.text;

// A text in both forms, for a text shown where no converter may be at hand.
//   gbk::both<"错误">.utf8 → "错误" (UTF-8);  .gbk → "\xB4\xED\xCE\xF3"
struct TwoForms {
    std::string_view utf8;
    std::string_view gbk;
};
template <Utf8Literal Utf8>
inline constexpr TwoForms both{Utf8.utf8(), text<Utf8>};

}  // namespace pricelookup::gbk
