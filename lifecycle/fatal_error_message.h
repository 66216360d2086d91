#pragma once

// The texts of the run-time error box.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gbk/gbk_text.h"

namespace pricelookup::lifecycle {

// Each fatal text in both forms: the message the program passes on is made of the GBK
// forms; the error box shows the UTF-8 forms, which need no converter, so that it works
// when the converter is what failed at start or when memory has run out.
namespace fatal_text {
inline constexpr gbk::TwoForms caption = gbk::both<"错误">;
inline constexpr gbk::TwoForms first_line = gbk::both<"运行时出错!">;
inline constexpr gbk::TwoForms code_label = gbk::both<"错误代码：">;
inline constexpr gbk::TwoForms message_label = gbk::both<"错误信息：">;
inline constexpr gbk::TwoForms main_window_not_created = gbk::both<"载入启动窗口失败">;
inline constexpr gbk::TwoForms control_window_missing =
    gbk::both<"指定窗口或窗口组件不存在或尚未载入">;
inline constexpr gbk::TwoForms allocation_prefix = gbk::both<"分配 ">;
inline constexpr gbk::TwoForms allocation_suffix = gbk::both<" 字节内存失败!">;
}  // namespace fatal_text

// Fatal errors the program itself reports, all with error code 0.
inline constexpr std::string_view main_window_not_created = fatal_text::main_window_not_created.gbk;
inline constexpr std::string_view control_window_missing = fatal_text::control_window_missing.gbk;

// "运行时出错!" and two CR LF, then "错误代码：" + code + two CR LF when the code is
// not 0, then "错误信息：" + message + one CR LF when there is a message.
//   (0, "载入启动窗口失败") → "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"
//   (7, "") → "运行时出错!\r\n\r\n错误代码：7\r\n\r\n"
std::string fatal_error_message(std::int32_t code, std::string_view message);

// "分配 N 字节内存失败!", the message for memory that could not be had; the two
// texts around the number are given separately for whoever has to recognise it.
inline constexpr std::string_view allocation_failure_prefix = fatal_text::allocation_prefix.gbk;
inline constexpr std::string_view allocation_failure_suffix = fatal_text::allocation_suffix.gbk;
std::string allocation_failure_message(std::size_t bytes);

}  // namespace pricelookup::lifecycle
