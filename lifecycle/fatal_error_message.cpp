#include "lifecycle/fatal_error_message.h"

#include "gbk/gbk_text.h"

namespace pricelookup::app {

std::string fatal_error_message(std::int32_t code, std::string_view message) {
    std::string text = gbk::text<"运行时出错!\r\n\r\n">;
    if (code != 0) text.append(gbk::text<"错误代码：">).append(std::to_string(code)).append("\r\n\r\n");
    if (!message.empty()) text.append(gbk::text<"错误信息：">).append(message).append("\r\n");
    return text;
}

std::string allocation_failure_message(std::size_t bytes) {
    std::string text(allocation_failure_prefix);
    return text.append(std::to_string(bytes)).append(allocation_failure_suffix);
}

}  // namespace pricelookup::app
