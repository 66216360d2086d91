// How status part 0's messages reach a screen reader: a notification in the status
// bar, shown anew with the last message once the event loop is back.

#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/ui/window_fixture.h"
#include "ui/status_announcer.h"
#include "ui/status_bar.h"

namespace pricelookup::ui {
namespace {

using StatusAnnouncements = test::ShownWindow;

TEST_F(StatusAnnouncements, WhatIsWrittenWhileTheProgramIsBusyIsAnnouncedOnceByItsLastText) {
    struct Write {
        std::int32_t part;
        std::string_view text;
    };
    struct Case {
        const char* name;
        std::vector<Write> earlier;  // written and announced before
        std::vector<Write> writes;   // all within one handler, without the event loop
        int announcements;
        std::string_view announced;
    };
    // The third case expects a repeated text to be announced again. The fifth expects no
    // announcement when part 0 is written with the text it already shows.
    const Case cases[] = {
        {"a search listing three rows",
         {},
         {{0, gbk::text<"请稍后，正在搜索相关数据... ...">},
          {1, gbk::text<"第1页">},
          {0, gbk::text<"当前页共搜到1条结果">},
          {0, gbk::text<"当前页共搜到2条结果">},
          {0, gbk::text<"当前页共搜到3条结果">}},
         1,
         gbk::text<"当前页共搜到3条结果">},
        {"a search finding nothing",
         {},
         {{0, gbk::text<"请稍后，正在搜索相关数据... ...">},
          {1, gbk::text<"第1页">},
          {0, gbk::text<"没搜到资源！是否已连网?">}},
         1,
         gbk::text<"没搜到资源！是否已连网?">},
        {"the same result as the search before",
         {{0, gbk::text<"当前页共搜到3条结果">}},
         {{0, gbk::text<"请稍后，正在搜索相关数据... ...">}, {0, gbk::text<"当前页共搜到3条结果">}},
         1,
         gbk::text<"当前页共搜到3条结果">},
        {"the page and the clock only",
         {},
         {{1, gbk::text<"第2页">}, {2, gbk::text<"2026年12月13日2时3分4秒">}},
         0,
         ""},
        {"part 0 written with the text it shows",
         {},
         {{0, gbk::text<"启动成功,请输入搜索电器名称!">}},
         0,
         ""},
        {"no such part",
         {},
         {{3, gbk::text<"当前页共搜到3条结果">}, {-1, gbk::text<"当前页共搜到3条结果">}},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window, so no status text or announcement carries over from an
        // earlier case. The fixture's window is replaced.
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (const Write& w : c.earlier) window->set_status_part_text(w.part, q(w.text));
        // This wait lets the earlier writes be announced first, so the baseline read below already
        // includes them.
        QTest::qWait(20);
        const StatusAnnouncer& announcer = *window->status_bar()->announcer();
        const int before = announcer.announcements();
        // These writes run back to back with no event loop in between, like writes inside one
        // handler.
        for (const Write& w : c.writes) window->set_status_part_text(w.part, q(w.text));
        // Nothing may be announced yet, because the announcement waits for the event loop.
        EXPECT_EQ(announcer.announcements(), before) << "announced before the event loop ran";
        QTest::qWait(20);
        // Only the difference from the baseline is checked. For example, the first case writes
        // three result texts to part 0 and still expects exactly one announcement.
        EXPECT_EQ(announcer.announcements() - before, c.announcements);
        // The announced text is compared only when something was announced. Cases expecting zero
        // leave an empty string there.
        if (c.announcements > 0) {
            EXPECT_EQ(announcer.announced(), q(c.announced));
        }
    }
}

TEST_F(StatusAnnouncements, TheAnnouncementIsAShownNotificationNamedWithTheMessage) {
    StatusAnnouncer* announcer = window->status_bar()->announcer();
    QAccessibleInterface* notification = QAccessible::queryAccessibleInterface(announcer);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    // Inside the status bar, where a screen reader looks for the window's status.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window->statusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->indexOfChild(notification), 0);
    // Before any message the notification exists but is hidden.
    EXPECT_TRUE(notification->state().invisible) << "nothing announced yet";

    window->set_status_part_text(0, q(gbk::text<"当前页共搜到20条结果">));
    // The announcement only happens once the event loop runs, so this wait is needed before
    // checking the notification state.
    QTest::qWait(20);
    EXPECT_FALSE(notification->state().invisible);
    EXPECT_EQ(notification->text(QAccessible::Name), q(gbk::text<"当前页共搜到20条结果">));
    // The part itself shows the text as before, and nothing else of the bar moved.
    EXPECT_EQ(window->status_part(0)->text(), q(gbk::text<"当前页共搜到20条结果">));
    // The announcer has an empty size, so showing it takes no room from the bar's parts.
    EXPECT_TRUE(announcer->size().isEmpty());
}

}  // namespace
}  // namespace pricelookup::ui
