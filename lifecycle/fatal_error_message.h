#pragma once

// The texts of the run-time error box.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gbk/gbk_text.h"

namespace pricelookup::app {

// Fatal errors the program itself reports, all with error code 0.
inline constexpr std::string_view main_window_not_created = gbk::text<"载入启动窗口失败">;
inline constexpr std::string_view control_window_missing = gbk::text<"指定窗口或窗口组件不存在或尚未载入">;

// "运行时出错!" and two CR LF, then "错误代码：" + code + two CR LF when the code is
// not 0, then "错误信息：" + message + one CR LF when there is a message.
//   (0, "载入启动窗口失败") → "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n"
//   (7, "") → "运行时出错!\r\n\r\n错误代码：7\r\n\r\n"
std::string fatal_error_message(std::int32_t code, std::string_view message);

// "分配 N 字节内存失败!", the message for memory that could not be had; the two
// texts around the number are given separately for whoever has to recognise it.
inline constexpr std::string_view allocation_failure_prefix = gbk::text<"分配 ">;
inline constexpr std::string_view allocation_failure_suffix = gbk::text<" 字节内存失败!">;
std::string allocation_failure_message(std::size_t bytes);

}  // namespace pricelookup::app
