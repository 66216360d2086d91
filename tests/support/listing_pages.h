#pragma once

// Result pages in the catalogue's markup, for the parser, window and fault tests and the
// benchmark.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gbk/gbk_text.h"

namespace pricelookup::test {

struct Entry {
    std::string name = "Nokia N73";
    std::string spec = gbk::text<"三频 GSM">;  // GBK text
    std::string price_label = gbk::text<"参考价：">;
    std::string price = "1999";
    std::string date = "2008-05-06";
    std::string picture = "http://img.example.com/p/1.jpg";
};

// One product entry exactly as the catalogue writes it.
std::string entry_markup(const Entry& entry);

// The start of a result page and `entries`, one after the other, as the catalogue
// writes them.
//   page_of({Entry{}, Entry{}})
std::string page_of(const std::vector<Entry>& entries);

// `count` entries that differ in every field (name, spec, price, date, picture), so
// that a lost or shifted cell shows; dates from 2024-01-01 on, `count` at most 31.
//   distinct_entries(3)[2].date -> "2024-01-03"
std::vector<Entry> distinct_entries(int count);

// The rows a user should see for `listed`: the ordinal and the six fields unchanged.
//   rows_for(distinct_entries(1)) -> {{"1", name, spec, price_label, price, date, picture}}
std::vector<std::vector<std::string>> rows_for(const std::vector<Entry>& listed);

// A page of about `size` bytes with `entries` complete entries among navigation,
// script and text filler, like a real result page.
std::string typical_page(int entries, std::size_t size);

// A page of about `size` bytes made of entries whose price markup is missing.
std::string hostile_page(std::size_t size);

inline constexpr std::string_view hostile_unit = "<img alt=\"x\" id=1 title=''>spec</li><li>";

}  // namespace pricelookup::test
