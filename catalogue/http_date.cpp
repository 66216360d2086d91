/*
 * Writes a time as an IMF-fixdate and reads a header date in any of the three HTTP forms back into
 * seconds since the epoch, always in GMT. Each parser first checks the fixed length and the
 * separators at fixed offsets. It then reads the numbers with number_at and read_clock into a
 * zeroed std::tm and hands that to to_time, which lets timegm turn it into a time and refuses
 * dates that do not exist. parse_http_date tries the forms in turn and takes the first that fits.
 */
#include "catalogue/http_date.h"

#include <array>
#include <cstdio>

namespace pricelookup::catalogue {
namespace {

// Indexed by tm_wday and tm_mon, so the lists start at Sunday and January.
constexpr std::array<const char*, 7> day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gives the zero-based index, which is tm_mon's range: "Nov" gives 10. The match is
// case-sensitive, so "nov" gives none.
std::optional<int> month_number(std::string_view name) {
    for (std::size_t i = 0; i < month_names.size(); ++i) {
        if (name == month_names[i]) return static_cast<int>(i);
    }
    return std::nullopt;
}

// Reads exactly `digits` decimal digits at `at`.
std::optional<int> number_at(std::string_view text, std::size_t at, std::size_t digits) {
    // A text too short gives none instead of reading past its end; no sign or space is taken, so "
    // 6" read as two digits is none.
    if (at + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "08:49:37" at `at` into `fields`.
bool read_clock(std::string_view text, std::size_t at, std::tm& fields) {
    const auto hour = number_at(text, at, 2);
    const auto minute = number_at(text, at + 3, 2);
    const auto second = number_at(text, at + 6, 2);
    // A second of 60 passes so that a leap second can be read; timegm carries it into the next
    // minute.
    if (!hour || !minute || !second || text.substr(at + 2, 1) != ":" ||
        text.substr(at + 5, 1) != ":" || *hour > 23 || *minute > 59 || *second > 60) {
        return false;
    }
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    return true;
}

std::optional<std::time_t> to_time(std::tm fields) {
    if (fields.tm_mday < 1 || fields.tm_mday > 31) return std::nullopt;
    const int day = fields.tm_mday;
    const std::time_t time = ::timegm(&fields);
    // timegm normalizes out-of-range fields, so a day the month lacks moves into the next month:
    // 31 Feb 1994 becomes 3 Mar, and tm_mday 3 differs from 31, giving none.
    if (time == -1 || fields.tm_mday != day) return std::nullopt;  // 31 Feb and the like
    return time;
}

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::optional<std::time_t> parse_fixdate(std::string_view text) {
    // Every part has a fixed offset in the 29 characters: the day at 5, the month at 8, the year
    // at 12 and the clock at 17. The weekday name is not read.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT") {
        return std::nullopt;
    }
    std::tm fields{};
    const auto day = number_at(text, 5, 2);
    const auto month = month_number(text.substr(8, 3));
    const auto year = number_at(text, 12, 4);
    if (!day || !month || !year || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        !read_clock(text, 17, fields)) {
        return std::nullopt;
    }
    fields.tm_mday = *day;
    fields.tm_mon = *month;
    fields.tm_year = *year - 1900;
    return to_time(fields);
}

// "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year up to 69 is 20xx.
std::optional<std::time_t> parse_rfc850(std::string_view text) {
    const std::size_t comma = text.find(", ");
    // The weekday is spelled out, so its length varies, but everything from the comma on is 24
    // characters long. In "Sunday, 06-Nov-94 08:49:37 GMT" the comma is at 6 and the size is 30.
    if (comma == std::string_view::npos || text.size() != comma + 24 ||
        text.substr(comma + 20) != " GMT") {
        return std::nullopt;
    }
    const std::size_t at = comma + 2;
    std::tm fields{};
    const auto day = number_at(text, at, 2);
    const auto month = month_number(text.substr(at + 3, 3));
    const auto year = number_at(text, at + 7, 2);
    if (!day || !month || !year || text[at + 2] != '-' || text[at + 6] != '-' ||
        text[at + 9] != ' ' || !read_clock(text, at + 10, fields)) {
        return std::nullopt;
    }
    fields.tm_mday = *day;
    fields.tm_mon = *month;
    // tm_year counts from 1900: "94" gives 94, which is 1994, while "05" gives 105, which is 2005.
    fields.tm_year = *year < 70 ? *year + 100 : *year;
    return to_time(fields);
}

// "Sun Nov  6 08:49:37 1994"
std::optional<std::time_t> parse_asctime(std::string_view text) {
    if (text.size() != 24 || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' ||
        text[19] != ' ') {
        return std::nullopt;
    }
    std::tm fields{};
    const auto month = month_number(text.substr(4, 3));
    // asctime pads a one-digit day with a space: " 6" is read from its single digit at 9, and "16"
    // as two digits at 8.
    const auto day = text[8] == ' ' ? number_at(text, 9, 1) : number_at(text, 8, 2);
    const auto year = number_at(text, 20, 4);
    if (!month || !day || !year || !read_clock(text, 11, fields)) return std::nullopt;
    fields.tm_mday = *day;
    fields.tm_mon = *month;
    fields.tm_year = *year - 1900;
    return to_time(fields);
}

}  // namespace

std::string http_date(std::time_t time) {
    std::tm fields{};
    ::gmtime_r(&time, &fields);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                  day_names[static_cast<std::size_t>(fields.tm_wday) % 7], fields.tm_mday,
                  month_names[static_cast<std::size_t>(fields.tm_mon) % 12], fields.tm_year + 1900,
                  fields.tm_hour, fields.tm_min, fields.tm_sec);
    return text;
}

std::optional<std::time_t> parse_http_date(std::string_view text) {
    if (auto time = parse_fixdate(text)) return time;
    if (auto time = parse_rfc850(text)) return time;
    return parse_asctime(text);
}

}  // namespace pricelookup::catalogue
