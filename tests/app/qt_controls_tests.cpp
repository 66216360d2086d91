/*
 * Runs the shared ControlsContract tests against two harnesses: one drives app::QtControls over a
 * real, shown ui::MainWindow, and the other drives the in-memory FakeControls. Both harnesses
 * offer the same query methods, so the contract reads status parts, timers, menu items, focus and
 * messages without knowing which one is behind them. QtControlsTest then adds Qt-only checks on
 * focus, menu rebuilds, timer periods and the modal message box. It also covers what an operation
 * does once the window is gone or the program has ended.
 */
#include <QAction>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/qt_controls.h"
#include "gbk/gbk_text.h"
#include "lifecycle/program_end.h"
#include "tests/support/controls_contract.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_shell.h"
#include "tests/support/message_box_watch.h"
#include "tests/ui/window_fixture.h"
#include "ui/period_timer.h"
#include "ui/preview_pane.h"
#include "ui/result_list.h"
#include "ui/window_definition.h"

namespace pricelookup::test {

// The control operations on a real, shown window.
class QtControlsHarness {
  public:
    // Members are built in declaration order (m_shown, m_shell, m_window, m_controls), so
    // m_controls is made from an existing window and shell and is destroyed before both.
    QtControlsHarness()
        : m_window(std::make_unique<ui::MainWindow>()), m_controls(*m_window, m_shell) {
        // Waiting until the window is exposed lets later focus and mouse steps act on a mapped
        // window rather than racing its first paint.
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    controls::Controls& controls() { return m_controls; }
    // The status text comes back as a QString and is turned into GBK bytes, so it compares with
    // the fake's std::string parts.
    std::string part_text(int part) { return ui::to_gbk(m_window->status_part(part)->text()); }
    void select_row(int row) { m_window->result_list()->selectRow(row); }
    // Chinese is typed through an input method, which commits the composed text.
    void type_keyword(std::string_view gbk) {
        m_window->keyword_box()->setFocus();
        // sendEvent hands the commit string straight to the keyword box and returns once it is
        // handled, so the text is there as soon as type_keyword returns.
        QInputMethodEvent typed;
        typed.setCommitString(ui::to_qstring(gbk));
        QCoreApplication::sendEvent(m_window->keyword_box(), &typed);
    }
    std::string pane_address() { return m_window->preview_pane()->address(); }
    int pane_navigations() { return m_window->preview_pane()->navigations(); }
    std::string clipboard_text() { return ui::to_gbk(QGuiApplication::clipboard()->text()); }
    std::int32_t period(controls::Timer timer) { return m_window->timer(timer)->period(); }
    bool running(controls::Timer timer) { return m_window->timer(timer)->is_running(); }
    int countdown_starts(controls::Timer timer) {
        return m_window->timer(timer)->countdown_starts();
    }
    std::vector<controls::MenuItem> page_menu_items() {
        std::vector<controls::MenuItem> items;
        // Walks the first menu of the bar in its shown order and maps each action back to its page
        // item, so hidden items simply do not appear and the result keeps menu order.
        for (const QAction* action : m_window->menuBar()->actions().at(0)->menu()->actions()) {
            for (const controls::MenuItem item :
                 {controls::MenuItem::previous_page, controls::MenuItem::next_page,
                  controls::MenuItem::first_page, controls::MenuItem::refresh}) {
                if (m_window->menu_action(item) == action) items.push_back(item);
            }
        }
        return items;
    }
    int menu_bar_builds() { return m_window->menu_bar_builds(); }
    bool keyword_box_focused() { return QApplication::focusWidget() == m_window->keyword_box(); }
    void focus_elsewhere() {
        // The focus widget only follows setFocus in an active window, so the window is activated
        // and awaited before focus moves to the search button.
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_window->search_button()->setFocus();
    }
    void answer_messages() {
        // The first answer is queued for the next event-loop pass, so the answering loop is
        // already polling when the code under test opens a modal box and blocks in it.
        QTimer::singleShot(0, [this] { answer_next_box(); });
    }
    std::vector<std::pair<std::string, std::int32_t>> shown_messages() { return m_shown; }

  private:
    // Notes the text and icon of each box as it opens and closes it with OK, until
    // the harness is gone.
    void answer_next_box() {
        // Polls the active modal widget; any other widget, or a box not yet visible, is skipped
        // until the next poll.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible()) {
            // Information maps to message_information, Question to message_question, and any other
            // icon to 0, so a wrong icon shows up as a flag mismatch.
            const std::int32_t flags =
                box->icon() == QMessageBox::Information ? controls::message_information
                : box->icon() == QMessageBox::Question  ? controls::message_question
                                                        : 0;
            EXPECT_EQ(ui::to_gbk(box->windowTitle()), gbk::text<"信息：">);
            m_shown.emplace_back(ui::to_gbk(box->text()), flags);
            box->button(QMessageBox::Ok)->click();
        }
        // The window is the timer's context, so the pending poll is dropped when the window is
        // destroyed and the loop stops with the harness.
        QTimer::singleShot(10, m_window.get(), [this] { answer_next_box(); });
    }

    // Text in GBK bytes paired with the icon flags, in the order the boxes opened.
    std::vector<std::pair<std::string, std::int32_t>> m_shown;
    FakeShell m_shell;
    std::unique_ptr<ui::MainWindow> m_window;
    app::QtControls m_controls;
};

// The in-memory fake, held to the same contract.
class FakeControlsHarness {
  public:
    controls::Controls& controls() { return m_controls; }
    std::string part_text(int part) {
        // The fake keeps one string per status part, so part must be a valid index into
        // status_parts.
        return m_controls.status_parts[static_cast<std::size_t>(part)];
    }
    void select_row(int row) { m_controls.selected = row; }
    void type_keyword(std::string_view gbk) { m_controls.keyword = std::string(gbk); }
    std::string pane_address() {
        // With no navigation yet the address is empty; otherwise it is the last one shown, and the
        // navigation count is the number shown so far.
        return m_controls.addresses_shown.empty() ? std::string()
                                                  : m_controls.addresses_shown.back();
    }
    int pane_navigations() { return static_cast<int>(m_controls.addresses_shown.size()); }
    std::string clipboard_text() { return m_controls.clipboard; }
    std::int32_t period(controls::Timer timer) { return m_controls.timer_period[index(timer)]; }
    bool running(controls::Timer timer) { return m_controls.timer_running[index(timer)]; }
    int countdown_starts(controls::Timer timer) { return m_controls.timer_starts[index(timer)]; }
    std::vector<controls::MenuItem> page_menu_items() {
        std::vector<controls::MenuItem> items;
        // The fake has no menu to walk, so order comes from the window definition's page menu,
        // skipping items marked hidden.
        for (const auto& entry : ui::definition::page_menu_items) {
            if (!m_controls.item_hidden[static_cast<std::size_t>(entry.item)])
                items.push_back(entry.item);
        }
        return items;
    }
    int menu_bar_builds() { return m_controls.menu_bar_builds; }
    bool keyword_box_focused() { return m_controls.keyword_box_focused; }
    void focus_elsewhere() { m_controls.keyword_box_focused = false; }
    // The fake records messages as they are shown and opens no box, so there is nothing to answer.
    void answer_messages() {}
    std::vector<std::pair<std::string, std::int32_t>> shown_messages() {
        return m_controls.messages;
    }

  private:
    // The Timer enum value indexes the fake's per-timer period, running and start arrays.
    static std::size_t index(controls::Timer timer) { return static_cast<std::size_t>(timer); }
    FakeControls m_controls;
};

using Implementations = ::testing::Types<QtControlsHarness, FakeControlsHarness>;
// Every ControlsContract test runs once per harness type, under the prefix Both.
INSTANTIATE_TYPED_TEST_SUITE_P(Both, ControlsContract, Implementations);

namespace {

class QtControlsTest : public ShownWindow {
  protected:
    void SetUp() override {
        ShownWindow::SetUp();
        controls = std::make_unique<app::QtControls>(*window, shell);
    }
    // The controls are released first, then the shown window, so the QtControls never outlives the
    // fixture's shell.
    void TearDown() override {
        controls.reset();
        ShownWindow::TearDown();
    }

    FakeShell shell;
    std::unique_ptr<app::QtControls> controls;
};

TEST_F(QtControlsTest, SetFocusPutsTheFocusIntoTheKeywordBox) {
    window->search_button()->setFocus();
    controls->set_focus();
    EXPECT_EQ(QApplication::focusWidget(), window->keyword_box());
}

// The first call leaves the build count at 1 because the item is already visible. Hiding it
// rebuilds once and drops its action, and showing it again puts the action back first in the first
// menu.
TEST_F(QtControlsTest, SetItemVisibleChangesTheMenuOnlyOnARealChange) {
    controls->set_item_visible(controls::MenuItem::previous_page, true);
    EXPECT_EQ(window->menu_bar_builds(), 1);
    controls->set_item_visible(controls::MenuItem::previous_page, false);
    EXPECT_EQ(window->menu_bar_builds(), 2);
    EXPECT_FALSE(window->menuBar()->actions().at(0)->menu()->actions().contains(
        window->menu_action(controls::MenuItem::previous_page)));
    controls->set_item_visible(controls::MenuItem::previous_page, true);
    EXPECT_EQ(window->menuBar()->actions().at(0)->menu()->actions().at(0),
              window->menu_action(controls::MenuItem::previous_page));
}

TEST_F(QtControlsTest, SetPeriodDrivesTheWindowsTimers) {
    controls->set_period(controls::Timer::auto_search, 1000);
    EXPECT_EQ(window->timer(controls::Timer::auto_search)->period(), 1000);
    EXPECT_TRUE(window->timer(controls::Timer::auto_search)->is_running());
    // A negative period stops the auto-search timer; the clock is then checked to show its own
    // period was not touched.
    controls->set_period(controls::Timer::auto_search, -5);
    EXPECT_FALSE(window->timer(controls::Timer::auto_search)->is_running());
    EXPECT_EQ(window->timer(controls::Timer::clock)->period(), 1000)
        << "the other timer is left alone";
}

TEST_F(QtControlsTest, ShowMessageOpensAModalInformationOrQuestionBoxWithOneOkButton) {
    struct Case {
        std::int32_t flags;
        QMessageBox::Icon icon;
    };
    // Flags 64 and 32 must give the Information and Question icons; inspected proves a box really
    // opened for each.
    for (const Case c : {Case{64, QMessageBox::Information}, Case{32, QMessageBox::Question}}) {
        bool inspected = false;
        when_box_opens([&](QMessageBox& box) {
            inspected = true;
            EXPECT_EQ(box.windowTitle(), q(gbk::text<"信息：">));
            EXPECT_EQ(box.text(), q(gbk::text<"产品信息已复制,请粘贴到文本上即可查看!">));
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(box.buttons().size(), 1);
            EXPECT_NE(box.button(QMessageBox::Ok), nullptr);
            EXPECT_EQ(box.parentWidget(), nullptr) << "the box has no owner window";
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
        });
        controls->show_message(gbk::text<"产品信息已复制,请粘贴到文本上即可查看!">, c.flags);
        EXPECT_TRUE(inspected) << c.flags;
    }
}

// While the box is open, a click on the search button must be refused, and the 2200 ms wait must
// still see at least two clock ticks.
TEST_F(QtControlsTest, TimersKeepTickingAndTheWindowTakesNoInputWhileAMessageIsOpen) {
    QSignalSpy clock_ticks(window->timer(controls::Timer::clock), &ui::PeriodTimer::ticked);
    QSignalSpy clicks(window->search_button(), &QPushButton::clicked);
    when_box_opens([&](QMessageBox&) {
        // A real click on the search button, through the window system's path.
        const QPoint centre =
            window->search_button()->mapTo(window.get(), window->search_button()->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
        QTest::qWait(2200);
    });
    controls->show_message(gbk::text<"已经是最后一页">, controls::message_question);
    EXPECT_GE(clock_ticks.count(), 2) << "the clock kept running inside the box";
    EXPECT_EQ(clicks.count(), 0) << "the main window took no input while the box was open";

    const QPoint centre =
        window->search_button()->mapTo(window.get(), window->search_button()->rect().center());
    // The same click after the box has closed must reach the button, showing the block lasted only
    // while the box was up.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks.count(), 1) << "and takes it again once the box is closed";
}

TEST_F(QtControlsTest, AnOperationOnAWindowThatIsGoneIsAFatalError) {
    // With the window destroyed, any operation must report exactly one fatal error, with code 0
    // and the missing-window message, and end by throwing ProgramEnd.
    window.reset();
    EXPECT_THROW(controls->set_part_text(0, "x"), lifecycle::ProgramEnd);
    ASSERT_EQ(shell.fatal_errors.size(), 1U);
    EXPECT_EQ(shell.fatal_errors[0].first, 0);
    EXPECT_EQ(shell.fatal_errors[0].second, gbk::text<"指定窗口或窗口组件不存在或尚未载入">);
}

TEST_F(QtControlsTest, AHandlerStillRunningWhenTheProgramEndsStopsAtItsNextOperation) {
    // Setting ended_with while the box is open acts as the program ending under the blocked
    // handler. show_message then throws on return, and the next operation throws before adding a
    // row.
    when_box_opens([&](QMessageBox&) { shell.ended_with = 0; });
    EXPECT_THROW(controls->show_message(gbk::text<"已经是最后一页">, controls::message_question),
                 lifecycle::ProgramEnd);
    EXPECT_THROW(controls->append_row("1"), lifecycle::ProgramEnd);
    EXPECT_EQ(window->result_list()->rowCount(), 0);
}

}  // namespace
}  // namespace pricelookup::test
