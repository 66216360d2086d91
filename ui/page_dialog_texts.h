#pragma once

// The titles of the boxes the preview pane opens for a page's alert(), confirm() and
// prompt(), each followed by " - " and the host of the page that asks.

#include <string_view>

#include "gbk/gbk_text.h"

namespace pricelookup::ui {

inline constexpr std::string_view page_alert_title = gbk::text<"网页消息">;
inline constexpr std::string_view page_confirm_title = gbk::text<"网页询问">;
inline constexpr std::string_view page_prompt_title = gbk::text<"网页输入">;

}  // namespace pricelookup::ui
