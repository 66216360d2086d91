/*
 * Checks the fatal error text built from a code and a message, and the allocation failure text
 * that names a byte count.
 */
#include <gtest/gtest.h>

#include "gbk/gbk_text.h"
#include "lifecycle/fatal_error_message.h"

namespace pricelookup::lifecycle {
namespace {

struct Case {
    const char* name;
    std::int32_t code;
    std::string_view message;
    std::string_view text;
};

class FatalErrorMessage : public ::testing::TestWithParam<Case> {};

TEST_P(FatalErrorMessage, IsBuiltFromCodeAndMessage) {
    EXPECT_EQ(fatal_error_message(GetParam().code, GetParam().message), GetParam().text);
}

// A zero code and an empty message each drop their line. The code line ends with a blank line and
// the message line with one line break, and a negative code keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatalErrorMessage,
    ::testing::Values(Case{"message_without_code", 0, main_window_not_created,
                           gbk::text<"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n">},
                      Case{"code_without_message", 7, "",
                           gbk::text<"运行时出错!\r\n\r\n错误代码：7\r\n\r\n">},
                      Case{"code_and_message", 7, gbk::text<"坏了">,
                           gbk::text<"运行时出错!\r\n\r\n错误代码：7\r\n\r\n错误信息：坏了\r\n">},
                      Case{"negative_code", -3, "x",
                           gbk::text<"运行时出错!\r\n\r\n错误代码：-3\r\n\r\n错误信息：x\r\n">},
                      Case{"neither", 0, "", gbk::text<"运行时出错!\r\n\r\n">}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// The byte count is written in decimal between the two GBK phrases.
TEST(AllocationFailureMessage, NamesTheBytesAskedFor) {
    EXPECT_EQ(allocation_failure_message(4096), gbk::text<"分配 4096 字节内存失败!">);
}

}  // namespace
}  // namespace pricelookup::lifecycle
