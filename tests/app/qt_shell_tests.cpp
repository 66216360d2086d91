/*
 * Tests how QtShell ends the program. end_program runs the registered clean-up once, raises the
 * gate and leaves by throwing ProgramEnd. report_fatal_error shows a box, drops the clean-up and
 * sets exit code -1, falling back to standard error when the box cannot be shown. Other tests
 * check the fatal box's text and how ending interacts with the main window and event loop. A Log
 * records events in order so the tests can check what came first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <new>
#include <vector>

#include "app/fatal_error_box.h"
#include "app/qt_shell.h"
#include "gbk/gbk_text.h"
#include "lifecycle/fatal_error_message.h"
#include "lifecycle/program_end.h"
#include "ui/qt_text.h"

namespace pricelookup::app {
namespace {

// What happened, in order, so that the tests can tell what came before what.
struct Log {
    std::vector<std::string> events;
    void add(std::string event) { events.push_back(std::move(event)); }
};

// Answers the next message box with OK, noting its caption and text.
void answer_next_box(Log& log) {
    // Polls every 10 ms until a visible modal message box appears, then logs its title and text
    // and clicks OK. The log is captured by reference, so it must outlive any pending poll.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        QTimer::singleShot(10, [&log] { answer_next_box(log); });
        return;
    }
    log.add("box " + ui::to_gbk(box->windowTitle()) + ": " + ui::to_gbk(box->text()));
    box->button(QMessageBox::Ok)->click();
}

class QtShellTest : public ::testing::Test {
  protected:
    // The clean-up only logs "cleanup", so tests can see whether it ran, how often and in what
    // order.
    QtShellTest() : shell(lifecycle::ProgramPath{"/opt/app", "pricelookup"}) {
        shell.register_exit_cleanup([this] { log.add("cleanup"); });
    }

    Log log;
    QtShell shell;
};

TEST_F(QtShellTest, EndProgramRunsTheCleanUpOnceRaisesTheGateAndLeavesTheHandler) {
    EXPECT_FALSE(shell.gate().is_raised());
    EXPECT_THROW(shell.end_program(0), lifecycle::ProgramEnd);
    EXPECT_TRUE(shell.gate().is_raised());
    EXPECT_TRUE(shell.has_ended());
    // A second end_program still throws, yet the log shows the clean-up ran just once and the exit
    // code stays 0.
    EXPECT_THROW(shell.end_program(0), lifecycle::ProgramEnd);
    EXPECT_EQ(log.events, std::vector<std::string>{"cleanup"});
    EXPECT_EQ(shell.exit_code(), 0);
}

TEST_F(QtShellTest, AFatalErrorShowsItsBoxForgetsTheCleanUpAndEndsWithMinusOne) {
    // The answerer is queued before the call because the fatal box blocks inside
    // report_fatal_error.
    QTimer::singleShot(0, [this] { answer_next_box(log); });
    EXPECT_THROW(shell.report_fatal_error(0, gbk::text<"载入启动窗口失败">), lifecycle::ProgramEnd);
    EXPECT_TRUE(shell.gate().is_raised());
    EXPECT_EQ(shell.exit_code(), -1);
    // Whatever comes after, the clean-up never runs and no second box opens.
    EXPECT_THROW(shell.report_fatal_error(3, "again"), lifecycle::ProgramEnd);
    EXPECT_THROW(shell.end_program(0), lifecycle::ProgramEnd);
    EXPECT_EQ(shell.exit_code(), -1);
    // Only the single box entry is logged, with the message wrapped in the error text; no
    // "cleanup" entry appears.
    EXPECT_EQ(log.events, std::vector<std::string>{
                              gbk::text<"box 错误: 运行时出错!\n\n错误信息：载入启动窗口失败\n">});
}

// A box that cannot be shown (memory ran out, say) still ends the program with -1,
// and standard error says what the box would have said.
TEST(QtShellFatalErrorBox, ABoxThatCannotBeShownEndsWithMinusOneAndALineOnStandardError) {
    struct Case {
        std::int32_t code;
        std::string message;
        std::u8string_view line;
    };
    const Case cases[] = {
        {7, "bad", u8"运行时出错! 错误代码：7 错误信息：bad\n"},
        {0, std::string(lifecycle::main_window_not_created),
         u8"运行时出错! 错误信息：载入启动窗口失败\n"},
        {0, lifecycle::allocation_failure_message(4096),
         u8"运行时出错! 错误信息：分配 4096 字节内存失败!\n"},
        {-2, gbk::text<"坏了">, u8"运行时出错! 错误代码：-2\n"},
    };
    for (const Case& c : cases) {
        bool cleaned_up = false;
        QtShell shell(lifecycle::ProgramPath{"/opt/app", "pricelookup"},
                      [](std::int32_t, std::string_view) { throw std::bad_alloc(); });
        shell.register_exit_cleanup([&cleaned_up] { cleaned_up = true; });
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(shell.report_fatal_error(c.code, c.message), lifecycle::ProgramEnd)
            << "nothing else leaves it";
        const std::string line = ::testing::internal::GetCapturedStderr();
        // The expected UTF-8 bytes are copied into a std::string for a byte-for-byte compare. Code
        // 0 omits the code, and the -2 case with a GBK message shows only the code.
        EXPECT_EQ(line, std::string(c.line.begin(), c.line.end())) << c.code;
        EXPECT_EQ(shell.exit_code(), -1);
        EXPECT_TRUE(shell.gate().is_raised());
        EXPECT_THROW(shell.end_program(0), lifecycle::ProgramEnd);
        EXPECT_FALSE(cleaned_up) << "the clean-up is forgotten, not run";
    }
}

// The box's text needs no GBK converter for the program's own messages, yet reads
// exactly as the message built from the GBK texts does.
TEST(FatalErrorBoxText, ReadsAsTheGbkMessageWithLineFeeds) {
    struct Case {
        std::int32_t code;
        std::string message;
    };
    const Case cases[] = {
        {0, std::string(lifecycle::main_window_not_created)},
        {0, std::string(lifecycle::control_window_missing)},
        {0, lifecycle::allocation_failure_message(123456)},
        {7, gbk::text<"测试错误">},
        {-3, "plain ascii"},
        {0, gbk::text<"两行\r\n文字">},
        {12, ""},
        {0, ""},
    };
    for (const Case& c : cases) {
        // The expectation goes from the GBK message through to_qstring, with CRLF turned into LF.
        // The empty cases cover both a nonzero and a zero code.
        QString expected = ui::to_qstring(lifecycle::fatal_error_message(c.code, c.message));
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(fatal_error_box_text(c.code, c.message), expected) << c.code << " " << c.message;
    }
}

TEST_F(QtShellTest, DestroyingTheWindowEndsTheEventLoopThenTheCleanUpRuns) {
    auto* window = new QWidget;
    QObject::connect(window, &QObject::destroyed, [this] { log.add("window gone"); });
    window->show();
    shell.set_main_window(window);
    // destroy_window runs inside the loop, so the window's destroyed signal is logged before the
    // clean-up, and the loop then returns 0.
    QTimer::singleShot(0, [this] { shell.destroy_window(); });
    EXPECT_EQ(shell.run_event_loop(), 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"window gone", "cleanup"}));
    EXPECT_TRUE(shell.gate().is_raised());
}

TEST_F(QtShellTest, AnEndAskedForBeforeTheEventLoopRunsSkipsTheLoop) {
    auto* window = new QWidget;
    shell.set_main_window(window);
    EXPECT_THROW(shell.end_program(0), lifecycle::ProgramEnd);
    // The window is deleted by the test, since ending before the loop does not destroy it here.
    EXPECT_EQ(shell.run_event_loop(), 0);  // returns at once instead of waiting forever
    EXPECT_EQ(log.events, std::vector<std::string>{"cleanup"});
    delete window;
}

}  // namespace
}  // namespace pricelookup::app
