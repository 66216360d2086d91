#pragma once

// The status bar's texts as the tests expect them. Inline, so that each test program
// gets them in the narrow encoding it is built with.

#include <string>

namespace pricelookup::test {

// Status part 0 after a page with `n` entries.
//   count_message(3) -> "当前页共搜到3条结果"
template <typename Count>
inline std::string count_message(Count n) {
    return "当前页共搜到" + std::to_string(n) + "条结果";
}

}  // namespace pricelookup::test
