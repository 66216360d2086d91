#pragma once

// The status bar's texts as the tests expect them, in GBK as the window's operations
// take them.

#include <string>

#include "gbk/gbk_text.h"

namespace pricelookup::test {

// Status part 0 after a page with `n` entries.
//   count_message(3) -> "当前页共搜到3条结果"
template <typename Count>
inline std::string count_message(Count n) {
    return gbk::text<"当前页共搜到"> + std::to_string(n) + gbk::text<"条结果">;
}

}  // namespace pricelookup::test
