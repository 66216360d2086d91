#pragma once

// The static definition of the main window: frame, menu bar, controls, their places,
// sizes, texts and start state. The window is built from it once at start and its
// layout never changes afterwards. Places are pixels relative to the client area,
// below the menu bar. Texts are GBK (the sources are compiled with a GBK execution
// character set).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "controls/controls.h"
#include "gbk/gbk_text.h"

namespace pricelookup::ui::definition {

struct Size {
    int width;
    int height;
};

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

// The title bar's text.
inline constexpr std::string_view window_title = gbk::text<"电器市场价格查询">;

// The font of the window and of every control without a font of its own, whatever font
// the desktop's theme sets: the layout is in pixels and made for a 12-pixel font. Families
// that cover Simplified Chinese come first; characters they lack fall back as usual.
// HiDPI scaling still applies: on a screen scaled by 2 the font is 24 device pixels high.
inline constexpr int window_font_pixel_size = 12;
inline constexpr std::array<std::string_view, 4> window_font_families{
    "Noto Sans CJK SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback"};

// Outer size of the window, frame, title bar and menu bar included.
inline constexpr Size window_outer_size{756, 590};

// Menu bar: two top-level entries, each with its items, in this order.
struct MenuEntry {
    std::string_view caption;
    controls::MenuItem item;
};
inline constexpr std::string_view page_menu_caption = gbk::text<"选择页数">;
inline constexpr std::array page_menu_items{
    MenuEntry{gbk::text<"上一页">, controls::MenuItem::previous_page},
    MenuEntry{gbk::text<"下一页">, controls::MenuItem::next_page},
    MenuEntry{gbk::text<"首页">, controls::MenuItem::first_page},
};
inline constexpr std::string_view restart_menu_caption = gbk::text<"重启刷新">;
inline constexpr std::array restart_menu_items{
    MenuEntry{gbk::text<"刷新">, controls::MenuItem::refresh},
};

// 透明标签1, the hint label: red, bold, 12 pixels high, transparent.
inline constexpr Rect hint_label_rect{0, 0, 360, 24};
inline constexpr std::string_view hint_label_text =
    gbk::text<" 请输入你想查询的器材名称,程序自动帮你完成搜索操作!">;
inline constexpr int hint_label_pixel_size = 12;

// 编辑框1, the keyword box.
inline constexpr Rect keyword_box_rect{344, 0, 336, 24};

// 按钮1, the search button.
inline constexpr Rect search_button_rect{680, 0, 72, 24};
inline constexpr std::string_view search_button_caption = gbk::text<"搜索">;

// 超级列表框1, the result list.
inline constexpr Rect result_list_rect{0, 24, 752, 300};
struct Column {
    std::string_view title;
    int width;
};
// How many characters of a cell the list lays out and draws; a longer text is cut
// there and ends in "…". Reading the cell gives its whole text.
inline constexpr int shown_cell_characters = 2000;
inline constexpr std::array result_columns{
    Column{gbk::text<"序号">, 50},          Column{gbk::text<"器材名称">, 250},
    Column{gbk::text<"产器支持">, 150},     Column{gbk::text<"价格">, 40},
    Column{gbk::text<"人民币(元)">, 80},    Column{gbk::text<"报价时间">, 80},
    Column{gbk::text<"产品图片地址">, 100},
};

// 超文本浏览框1, the preview pane.
inline constexpr Rect preview_pane_rect{0, 328, 752, 192};
// How many dialogs (alert, confirm, prompt) a page in the pane may open for each
// address it is given; later ones are dismissed at once.
inline constexpr int page_dialogs_per_address = 3;
// How long a page that had finished loading may take to finish loading the next
// address before a new page, in a renderer of its own, takes that address instead.
inline constexpr int page_stuck_after_ms = 1500;
// The bound on the memory the web engine's processes hold together, past which the
// page's renderer is ended and the pane shows blank (see RendererMemoryWatch): a
// picture page has no use for more, and the engine sets no bound of its own. About
// 1 GiB above the 30 to 80 MiB they hold with a picture shown.
inline constexpr std::size_t web_engine_memory_bound = std::size_t{1} << 30;
// The address space the web engine maps in the program's own process when the first
// picture starts it (its threads, its allocators' reserved ranges). Under an
// address-space limit that leaves less, the engine would abort the program, so the
// pane stays blank instead. It needed between 1.0 and 1.2 GiB on Debian 12, Qt 6.4.
inline constexpr std::size_t web_engine_address_space = std::size_t{1536} << 20;

// The part of the client area between the menu bar and the status bar that the
// controls take up: from the top-left corner to the right and bottom edges of the
// furthest ones (752 × 520). The window is never smaller, whatever frame a window
// manager puts around it.
inline constexpr Size controls_extent = [] {
    Size extent{0, 0};
    for (const Rect& r : {hint_label_rect, keyword_box_rect, search_button_rect, result_list_rect,
                          preview_pane_rect}) {
        extent.width = r.left + r.width > extent.width ? r.left + r.width : extent.width;
        extent.height = r.top + r.height > extent.height ? r.top + r.height : extent.height;
    }
    return extent;
}();

// 状态条1, the status bar: docked to the bottom, three parts.
struct StatusPart {
    int width;
    std::string_view start_text;
};
inline constexpr std::array status_parts{
    StatusPart{300, gbk::text<"启动成功,请输入搜索电器名称!">},
    StatusPart{50, gbk::text<"空页">},
    StatusPart{400, gbk::text<"时间">},
};

// The auto-search timer (时钟1) starts stopped; the clock timer (时钟2) runs from the
// window's creation on.
inline constexpr std::int32_t auto_search_timer_start_period = 0;
inline constexpr std::int32_t clock_timer_start_period = 1000;

// Names that screen readers announce for the controls. The keyword box has no caption
// of its own: the hint label in front of it says what to type, so it is named by the
// hint (without the label's leading space). The list and the pane are named by what
// they hold; the label and the button by their captions.
inline constexpr std::string_view hint_label_accessible_name = hint_label_text.substr(1);
inline constexpr std::string_view keyword_box_accessible_name = hint_label_text.substr(1);
inline constexpr std::string_view search_button_accessible_name = search_button_caption;
inline constexpr std::string_view result_list_accessible_name = gbk::text<"搜索结果列表">;
inline constexpr std::string_view preview_pane_accessible_name = gbk::text<"产品图片预览">;
inline constexpr std::string_view status_bar_accessible_name = gbk::text<"状态条">;
// Parts of the window without a caption of their own are named by what they are.
inline constexpr std::string_view central_area_accessible_name = gbk::text<"主窗口区域">;
inline constexpr std::string_view menu_bar_accessible_name = gbk::text<"菜单栏">;
inline constexpr std::string_view horizontal_scroll_bar_accessible_name = gbk::text<"水平滚动条">;
inline constexpr std::string_view vertical_scroll_bar_accessible_name = gbk::text<"垂直滚动条">;
// The corner of the result list where its column header meets its row header.
inline constexpr std::string_view result_list_corner_accessible_name = gbk::text<"表格左上角">;
// The icon of a message box, by the kind of message it marks.
inline constexpr std::string_view information_icon_accessible_name = gbk::text<"信息图标">;
inline constexpr std::string_view question_icon_accessible_name = gbk::text<"问号图标">;
inline constexpr std::string_view message_buttons_accessible_name = gbk::text<"按钮栏">;

// Caption of every box that show_message opens.
inline constexpr std::string_view message_caption = gbk::text<"信息：">;

}  // namespace pricelookup::ui::definition
