#pragma once

// The run-time error box as the toolkit shows it. Its caption and fixed texts are the
// UTF-8 forms of the fatal texts (lifecycle/fatal_error_message.h), so that the report
// needs no GBK converter: it has to work when the converter is what failed at start, or
// when memory has run out.

#include <QString>
#include <cstdint>
#include <string_view>

namespace pricelookup::app {

// The box's text, with LF line ends where the message has CR LF.
//   (0, "载入启动窗口失败") → u"运行时出错!\n\n错误信息：载入启动窗口失败\n"
// The program's own messages and the allocation failure message are taken from the
// UTF-8 forms of the fatal texts and plain ASCII as it is; only another message goes through the
// GBK converter, which the start-up has opened, so that only a lack of memory can fail it (it
// throws).
QString fatal_error_box_text(std::int32_t code, std::string_view message);

// Shows the box, caption "错误", error icon, OK, and waits until it is closed. Throws
// when the box cannot be made.
void show_fatal_error_box(std::int32_t code, std::string_view message);

// For when the box cannot be shown: one line on standard error, in UTF-8, built in a
// fixed buffer without allocating.
//   (7, "bad") → "运行时出错! 错误代码：7 错误信息：bad\n"
// A message that only the GBK converter could read is left out.
void write_fatal_error_line(std::int32_t code, std::string_view message) noexcept;

}  // namespace pricelookup::app
