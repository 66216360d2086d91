/*
 * Builds the GBK text of the fatal-error report, lines ending in CRLF, and the message for a
 * failed allocation.
 */
#include "lifecycle/fatal_error_message.h"

namespace pricelookup::lifecycle {

std::string fatal_error_message(std::int32_t code, std::string_view message) {
    std::string text(fatal_text::first_line.gbk);
    text.append("\r\n\r\n");
    // A zero code and an empty message are each left out, so code 0 with no message gives only the
    // first line and a blank line.
    if (code != 0) {
        text.append(fatal_text::code_label.gbk).append(std::to_string(code)).append("\r\n\r\n");
    }
    if (!message.empty()) text.append(fatal_text::message_label.gbk).append(message).append("\r\n");
    return text;
}

std::string allocation_failure_message(std::size_t bytes) {
    std::string text(allocation_failure_prefix);
    return text.append(std::to_string(bytes)).append(allocation_failure_suffix);
}

}  // namespace pricelookup::lifecycle
