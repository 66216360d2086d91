/*
 * Checks a tab-separated UTF-8 product file line by line and turns each line into a Product that
 * holds its fields both in UTF-8 and in GBK. parse_product_file drops a leading byte order mark,
 * blank lines and lines starting with '#'. It gives each remaining line to parse_line, which
 * checks the field count, the id, the texts, the price and the date in that order. The first fault
 * ends the parse with an error naming the file and line and leaves no products. Ids must be unique
 * across the file.
 */
#include "catalogue/product_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "gbk/gbk_codec.h"

namespace pricelookup::catalogue {
namespace {

constexpr std::size_t field_count = 6;

struct Fault {
    std::string what;
};

// n tabs give n + 1 fields, and fields may be empty: "a\t\tb" gives "a", "" and "b", and an empty
// line gives one empty field.
std::vector<std::string_view> split_tabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates), or none.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& pos) {
    // The caller keeps pos below the size, so a lead byte is always there to read.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and up only values past
    // U+10FFFF, so the branches below leave them out and they are refused.
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused before any byte past that end is read.
    if (text.size() - pos < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if ((c & 0xC0u) != 0x80u) return std::nullopt;
        value = (value << 6) | (c & 0x3Fu);
    }
    // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, which
    // is below 0x800. ED A0 80 gives the surrogate D800 and F4 90 80 80 gives 0x110000; both are
    // refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += length;
    return value;
}

std::string code_point_name(char32_t c) {
    char buffer[16];
    // At least four hex digits: 7 gives "U+0007" and 0x20AC gives "U+20AC".
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

// A character has a place in the pages when it is printable ASCII other than the
// markup's own < > & ", or when GBK writes it as one double-byte character. (The
// euro sign, a single byte 0x80 in code page 936, is refused: readers of GBK text
// take every byte from 0x80 up as the first of two.)
std::optional<Fault> check_character(char32_t c, std::string_view utf8_character) {
    // Refuses the C0 controls, DEL and the C1 controls from 0x80 to 0x9F.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        return Fault{"holds the control character " + code_point_name(c)};
    }
    if (c == '<' || c == '>' || c == '&' || c == '"') {
        return Fault{std::string("holds '") + static_cast<char>(c) +
                     "', which the page markup cannot carry"};
    }
    if (c < 0x80) return std::nullopt;
    const std::string gbk = gbk::from_utf8(utf8_character);
    const bool double_byte = gbk.size() == 2 && static_cast<unsigned char>(gbk[0]) >= 0x81 &&
                             static_cast<unsigned char>(gbk[0]) <= 0xFE;
    // The character must come back unchanged from GBK. A from_utf8 result that is not one two-byte
    // pair opening with a lead byte is refused, and so is one that converts back to some other
    // character.
    if (!double_byte || gbk::to_utf8(gbk) != utf8_character) {
        return Fault{"holds " + code_point_name(c) + ", which has no GBK form"};
    }
    return std::nullopt;
}

std::optional<Fault> check_text(std::string_view text, std::string_view field) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto c = next_code_point(text, pos);
        if (!c) return Fault{std::string(field) + " is not valid UTF-8"};
        // Hands over the character's own bytes, from its start to where next_code_point moved pos.
        if (auto fault = check_character(*c, text.substr(start, pos - start))) {
            return Fault{std::string(field) + " " + fault->what};
        }
    }
    return std::nullopt;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_id(std::string_view text) {
    // No leading zero gives each id a single spelling, so comparing ids as strings in the
    // duplicate check finds every repeat; nine digits at most means 1 to 999999999.
    return all_digits(text) && text.size() <= 9 && text[0] != '0';
}

bool is_price(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // A whole part of 1 to 12 digits and, after a point, 1 or 2 more digits: "1999" and "1999.5"
    // pass, while ".5", "12." and "1.999" do not. Leading zeros are let through.
    if (!all_digits(whole) || whole.size() > 12) return false;
    if (point == std::string_view::npos) return true;
    const std::string_view cents = text.substr(point + 1);
    return all_digits(cents) && cents.size() <= 2;
}

// Only called on text that all_digits has accepted, with at most four digits.
int number_of(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool is_date(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2),
                           day = text.substr(8, 2);
    if (!all_digits(year) || !all_digits(month) || !all_digits(day)) return false;
    const int y = number_of(year), m = number_of(month), d = number_of(day);
    if (m < 1 || m > 12 || d < 1) return false;
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap years: 2024-02-29 and 2000-02-29 pass, while 2023-02-29 and 1900-02-29 do
    // not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = days[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
    return d <= last;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::optional<Fault> parse_line(std::string_view line, Product& product) {
    const std::vector<std::string_view> fields = split_tabs(line);
    if (fields.size() != field_count) {
        return Fault{"expected 6 fields separated by tabs, found " + std::to_string(fields.size())};
    }
    const std::string_view id = fields[0], name = fields[1], specification = fields[2],
                           label = fields[3], price = fields[4], date = fields[5];
    if (!is_id(id)) {
        return Fault{"id " + quoted(id) + " is not a number from 1 to 999999999"};
    }
    if (name.empty()) return Fault{"name is empty"};
    if (specification.empty()) return Fault{"specification line is empty"};
    // The label may be empty, unlike the name and the specification line, but its characters are
    // checked the same way.
    const std::array<std::pair<std::string_view, std::string_view>, 3> texts = {
        {{name, "name"}, {specification, "specification line"}, {label, "price label"}}};
    for (const auto& [text, field] : texts) {
        if (auto fault = check_text(text, field)) return fault;
    }
    if (!is_price(price)) {
        return Fault{"price " + quoted(price) + " is not an amount in yuan (at most two decimals)"};
    }
    if (!is_date(date)) return Fault{"date " + quoted(date) + " is not a date YYYY-MM-DD"};

    // The product is filled only once every check has passed. Price and date hold only digits, '.'
    // and '-', so the GBK copies take them unchanged.
    product.id = std::string(id);
    product.utf8 = {std::string(name), std::string(specification), std::string(label),
                    std::string(price), std::string(date)};
    product.gbk = {gbk::from_utf8(name), gbk::from_utf8(specification), gbk::from_utf8(label),
                   std::string(price), std::string(date)};
    return std::nullopt;
}

}  // namespace

ProductFile parse_product_file(std::string_view text, std::string_view file_name) {
    ProductFile file;
    // Clears whatever products were read before the fault and returns the file, so a failed parse
    // never carries a partial list.
    const auto fail = [&](std::size_t line_number, const std::string& what) {
        file.products.clear();
        file.error = std::string(file_name) + ":" + std::to_string(line_number) + ": " + what;
        return file;
    };
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());

    std::map<std::string, std::size_t, std::less<>> line_of_id;
    // Counts every line, blank and comment lines included, so the number in a message is the one
    // an editor shows.
    std::size_t line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken whole, and a CRLF line loses its '\r', so a line
        // holding only "\r" counts as blank.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;

        Product product;
        if (auto fault = parse_line(line, product)) return fail(line_number, fault->what);
        const auto [it, fresh] = line_of_id.emplace(product.id, line_number);
        if (!fresh) {
            return fail(line_number, "id " + product.id + " is already used on line " +
                                         std::to_string(it->second));
        }
        file.products.push_back(std::move(product));
    }
    // A file of only comments and blank lines still fails, with a message that names the file but
    // no line.
    if (file.products.empty()) file.error = std::string(file_name) + ": holds no products";
    return file;
}

}  // namespace pricelookup::catalogue
