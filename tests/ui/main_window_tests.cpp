/*
 * Checks the main window as the fixture shows it: its outer size and centring, where each control
 * sits and how it starts, the columns of the result list, the parts of the status bar, the menus
 * and their rebuild, keyboard focus and keys, the drawing of the selection, mouse clicks on the
 * result list, the timers, and the preview pane with the web view library loaded in the
 * background. Most checks compare against the constants of the window definition, and one test
 * writes the layout's numbers out instead. WorkArea sets the desktop work area through the X
 * server for one test and removes it again.
 */
#include <xcb/xcb.h>

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QWebEngineView>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "gbk/gbk_text.h"
#include "tests/support/web_view.h"
#include "tests/ui/window_fixture.h"
#include "ui/main_window.h"
#include "ui/period_timer.h"
#include "ui/preview_pane.h"
#include "ui/result_list.h"
#include "ui/web_pane_library.h"
#include "ui/web_pane_preload.h"
#include "ui/window_definition.h"

namespace pricelookup::ui {
namespace {

namespace d = definition;
using MainWindowTest = test::ShownWindow;

// The definition gives left, top, width and height, the same order QRect's constructor takes.
QRect rect_of(const d::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// The actions' texts in their order in the menu or bar.
QStringList captions(const QList<QAction*>& actions) {
    QStringList list;
    for (const QAction* action : actions) list << action->text();
    return list;
}

// Read again on each call, since a rebuilt menu bar holds a new menu behind its first action.
QMenu* page_menu(const MainWindow& window) {
    return window.menuBar()->actions().at(0)->menu();
}

// With a 1920x1080 screen the expected top left is ((1920 - 756) / 2, (1080 - 590) / 2) = (582,
// 245), with integer division; equal minimum and maximum sizes are what makes the window
// unresizable.
TEST_F(MainWindowTest, HasTheDefinedOuterSizeCentredOnTheScreenAndCannotBeResized) {
    // No window manager here: the outer frame is the window itself.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->frameGeometry().size(), QSize(756, 590));
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint((screen.width() - 756) / 2, (screen.height() - 590) / 2));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
}

// The area of the desktop that panels leave free, as a window manager publishes it
// for the panels' struts (_NET_WORKAREA on the root window); the toolkit gives it as
// the screen's available geometry. Removed again at the end.
class WorkArea {
  public:
    // Without an X11 connection, or when the atom cannot be interned, the connection stays null:
    // nothing is set, the destructor does nothing, and the test's wait for a changed work area
    // fails.
    explicit WorkArea(const QRect& area) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 != nullptr ? x11->connection() : nullptr;
        if (m_connection == nullptr) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // sizeof name - 1 leaves out the terminating NUL from the atom's name length.
        const char name[] = "_NET_WORKAREA";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (reply == nullptr) {
            m_connection = nullptr;
            return;
        }
        m_atom = reply->atom;
        std::free(reply);
        // Four 32-bit CARDINALs: x, y, width and height, replacing any value the root window
        // holds.
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(area.x()), static_cast<std::uint32_t>(area.y()),
            static_cast<std::uint32_t>(area.width()), static_cast<std::uint32_t>(area.height())};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_CARDINAL,
                            32, 4, values);
        // Flushed so that the server has the property before the test starts waiting for the
        // toolkit to see it.
        xcb_flush(m_connection);
    }
    // Deletes the property and waits for the toolkit to report the whole screen as available
    // again, so that later tests are not placed against the panels; a timeout is recorded as a
    // failure without stopping the test.
    ~WorkArea() {
        if (m_connection == nullptr) return;
        xcb_delete_property(m_connection, m_root, m_atom);
        xcb_flush(m_connection);
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!QTest::qWaitFor(
                [screen] { return screen->availableGeometry() == screen->geometry(); })) {
            ADD_FAILURE() << "the work area stayed";
        }
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

  private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_atom = 0;
};

TEST_F(MainWindowTest, IsCentredOnTheWholeScreenNotOnTheAreaPanelsLeaveFree) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect whole = screen->geometry();
    // Panels on the left, at the top and at the bottom.
    const WorkArea panels(QRect(200, 100, whole.width() - 200, whole.height() - 160));
    // Without this wait the placement could run against the old geometry and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->availableGeometry() != whole; }))
        << "the toolkit did not take up the work area";
    // On a 1920x1080 screen, centring on the free area would give (200 + (1720 - 756) / 2, 100 +
    // (920 - 590) / 2) = (682, 265); the expected place is (582, 245), from the whole screen.
    window->place_on_screen();
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint((whole.width() - 756) / 2, (whole.height() - 590) / 2));
}

// Each control must be a direct child of the central widget, since its geometry is compared in the
// central widget's coordinates.
TEST_F(MainWindowTest, PlacesEveryControlWhereTheDefinitionSays) {
    const std::pair<QWidget*, d::Rect> controls[] = {
        {window->hint_label(), d::hint_label_rect},
        {window->keyword_box(), d::keyword_box_rect},
        {window->search_button(), d::search_button_rect},
        {window->result_list(), d::result_list_rect},
        {window->preview_pane(), d::preview_pane_rect},
    };
    for (const auto& [widget, rect] : controls) {
        EXPECT_EQ(widget->parentWidget(), window->centralWidget())
            << widget->metaObject()->className();
        EXPECT_EQ(widget->geometry(), rect_of(rect)) << widget->metaObject()->className();
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(widget->isEnabled());
    }
    // The client area starts right below the menu bar.
    EXPECT_EQ(window->centralWidget()->geometry().top(),
              window->menuBar()->geometry().bottom() + 1);
}

TEST_F(MainWindowTest, HintLabelIsRedBoldTwelvePixelsAndTransparent) {
    const QLabel* label = window->hint_label();
    EXPECT_EQ(label->text(), q(gbk::text<" 请输入你想查询的器材名称,程序自动帮你完成搜索操作!">));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_EQ(label->font().pixelSize(), 12);
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_FALSE(label->wordWrap());
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

// 32767 is QLineEdit's own default maxLength. The button is neither default nor auto-default,
// which is why Enter in the box clicks nothing.
TEST_F(MainWindowTest, KeywordBoxAndSearchButtonStartAsDefined) {
    const QLineEdit* box = window->keyword_box();
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_FALSE(box->hasSelectedText());
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(box->maxLength(), 32767) << "no limit of its own";
    EXPECT_TRUE(box->hasFrame());

    const QPushButton* button = window->search_button();
    EXPECT_EQ(button->text(), q(gbk::text<"搜索">));
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
}

// Column 4's title is also checked as written out, in case the definition's title changed with it.
TEST_F(MainWindowTest, ResultListShowsSevenTitledColumnsAndNoRows) {
    const ResultList* list = window->result_list();
    ASSERT_EQ(list->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        const auto& column = d::result_columns[static_cast<std::size_t>(c)];
        EXPECT_EQ(list->horizontalHeaderItem(c)->text(), q(column.title));
        EXPECT_EQ(list->columnWidth(c), column.width);
    }
    EXPECT_EQ(list->horizontalHeaderItem(4)->text(), q(gbk::text<"人民币(元)">));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(list->horizontalHeader()->isVisible());
    EXPECT_FALSE(list->verticalHeader()->isVisible());
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->isSortingEnabled());
    EXPECT_FALSE(list->horizontalHeader()->sectionsMovable());
}

// Only parts 0 to 2 exist: status_part gives null for an index below or past them. Each part must
// start right of where the one before it ends.
TEST_F(MainWindowTest, StatusBarHasThreePartsWithTheirStartTexts) {
    QStatusBar* bar = window->statusBar();
    EXPECT_FALSE(bar->isSizeGripEnabled());
    EXPECT_EQ(bar->geometry().bottom(), window->height() - 1) << "docked to the bottom";
    EXPECT_EQ(bar->width(), window->width());
    int previous_right = -1;
    for (std::int32_t part = 0; part < 3; ++part) {
        const QLabel* label = window->status_part(part);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), q(d::status_parts[static_cast<std::size_t>(part)].start_text));
        EXPECT_EQ(label->width(), d::status_parts[static_cast<std::size_t>(part)].width);
        EXPECT_GT(label->x(), previous_right) << "parts are laid out from the left";
        previous_right = label->geometry().right();
    }
    EXPECT_EQ(window->status_part(3), nullptr);
    EXPECT_EQ(window->status_part(-1), nullptr);
}

// The numbers of the window's layout, written out here rather than taken from the
// definition, so that a wrong number there shows as well.
TEST_F(MainWindowTest, ItsPlacesAndSizesAreTheLayoutsOwnNumbers) {
    // The numbers here are written out on purpose; they must not be taken from the definition.
    EXPECT_EQ(window->frameGeometry().size(), QSize(756, 590));

    struct Place {
        const char* name;
        QWidget* widget;
        QRect rect;
    };
    const Place places[] = {
        {"hint label", window->hint_label(), {0, 0, 360, 24}},
        {"keyword box", window->keyword_box(), {344, 0, 336, 24}},
        {"search button", window->search_button(), {680, 0, 72, 24}},
        {"result list", window->result_list(), {0, 24, 752, 300}},
        {"preview pane", window->preview_pane(), {0, 328, 752, 192}},
    };
    for (const Place& place : places) EXPECT_EQ(place.widget->geometry(), place.rect) << place.name;

    // The seven widths add up to 750, two pixels short of the list's 752.
    const int column_widths[] = {50, 250, 150, 40, 80, 80, 100};
    ASSERT_EQ(window->result_list()->columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(window->result_list()->columnWidth(c), column_widths[c]) << c;

    // Each part of the status bar ends where its width and those before it add up to.
    struct Part {
        int left;
        int right_edge;
    };
    // Widths 300, 50 and 400: each part's left edge is the sum of the widths before it.
    const Part parts[] = {{0, 300}, {300, 350}, {350, 750}};
    const QStatusBar* bar = window->statusBar();
    for (std::int32_t i = 0; i < 3; ++i) {
        const QLabel* label = window->status_part(i);
        // The left edge is mapped into the bar's coordinates, since the labels may sit inside
        // another widget of the bar.
        const int left = label->mapTo(bar, QPoint(0, 0)).x();
        EXPECT_EQ(left, parts[i].left) << "part " << i;
        EXPECT_EQ(left + label->width(), parts[i].right_edge) << "part " << i;
        EXPECT_TRUE(label->isVisible()) << "part " << i;
    }
    EXPECT_LE(parts[2].right_edge, bar->width()) << "the last part fits in the bar";
}

// All four items start enabled and unchecked, without shortcuts, and the bar is built once, at the
// window's creation.
TEST_F(MainWindowTest, MenuBarHoldsTwoMenusWithTheirItemsInOrder) {
    const QList<QAction*> top = window->menuBar()->actions();
    EXPECT_EQ(captions(top), (QStringList{q(gbk::text<"选择页数">), q(gbk::text<"重启刷新">)}));
    EXPECT_EQ(captions(top.at(0)->menu()->actions()),
              (QStringList{q(gbk::text<"上一页">), q(gbk::text<"下一页">), q(gbk::text<"首页">)}));
    EXPECT_EQ(captions(top.at(1)->menu()->actions()), (QStringList{q(gbk::text<"刷新">)}));
    for (const controls::MenuItem item :
         {controls::MenuItem::previous_page, controls::MenuItem::next_page,
          controls::MenuItem::first_page, controls::MenuItem::refresh}) {
        const QAction* action = window->menu_action(item);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->isChecked());
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
    EXPECT_EQ(window->menu_bar_builds(), 1);
}

// A rebuild happens only when the hidden state changes: showing a shown item, or hiding a hidden
// one, leaves the count as it was.
TEST_F(MainWindowTest, HidingPreviousPageRebuildsTheMenuAndShowingPutsItBackInPlace) {
    window->set_menu_item_hidden(controls::MenuItem::previous_page, false);
    EXPECT_EQ(window->menu_bar_builds(), 1) << "no change, no rebuild";

    window->set_menu_item_hidden(controls::MenuItem::previous_page, true);
    EXPECT_EQ(window->menu_bar_builds(), 2);
    EXPECT_EQ(captions(page_menu(*window)->actions()),
              (QStringList{q(gbk::text<"下一页">), q(gbk::text<"首页">)}));
    window->set_menu_item_hidden(controls::MenuItem::previous_page, true);
    EXPECT_EQ(window->menu_bar_builds(), 2);

    // Shown again, the item is back at the top of its menu, not appended.
    window->set_menu_item_hidden(controls::MenuItem::previous_page, false);
    EXPECT_EQ(window->menu_bar_builds(), 3);
    EXPECT_EQ(captions(page_menu(*window)->actions()),
              (QStringList{q(gbk::text<"上一页">), q(gbk::text<"下一页">), q(gbk::text<"首页">)}));
    // The rebuilt menu still runs the same command.
    QSignalSpy chosen(window->menu_action(controls::MenuItem::previous_page), &QAction::triggered);
    page_menu(*window)->actions().at(0)->trigger();
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(MainWindowTest, TabMovesTheFocusListKeywordBoxButtonPreviewPane) {
    window->result_list()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->result_list());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->keyword_box());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->search_button());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QWidget* focused = QApplication::focusWidget();
    // The focus may land in a child of the pane, such as its web view, so either one counts.
    EXPECT_TRUE(focused == window->preview_pane() || window->preview_pane()->isAncestorOf(focused));

    window->result_list()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == window->preview_pane() || window->preview_pane()->isAncestorOf(focused))
        << "Shift+Tab from the first control wraps to the last";
    window->search_button()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), window->keyword_box());
}

// Only Escape without modifiers asks to close; each modifier combination below is tried on both
// controls and must leave the count at 2.
TEST_F(MainWindowTest, EscapeAsksToCloseFromTheKeywordBoxAndTheList) {
    QSignalSpy close_requests(window.get(), &MainWindow::close_requested);
    QTest::keyClick(window->keyword_box(), Qt::Key_Escape);
    EXPECT_EQ(close_requests.count(), 1);
    QTest::keyClick(window->result_list(), Qt::Key_Escape);
    EXPECT_EQ(close_requests.count(), 2);
    struct Held {
        const char* name;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Held held :
         {Held{"Ctrl", Qt::ControlModifier}, Held{"Shift", Qt::ShiftModifier},
          Held{"Alt", Qt::AltModifier}, Held{"Ctrl+Alt", Qt::ControlModifier | Qt::AltModifier}}) {
        for (QWidget* control : {static_cast<QWidget*>(window->keyword_box()),
                                 static_cast<QWidget*>(window->result_list())}) {
            QTest::keyClick(control, Qt::Key_Escape, held.modifiers);
            EXPECT_EQ(close_requests.count(), 2)
                << "Esc with " << held.name << " held is not the close key ("
                << control->metaObject()->className() << ")";
        }
    }
    // The window only emits close_requested; it stays visible until a handler acts on it.
    EXPECT_TRUE(window->isVisible())
        << "the handler ends the program; the window does not close itself";
}

// The pixels of the keyword box drawn in a selection colour (of an active or of an
// inactive window), as the screen would show them.
int selection_pixels(QLineEdit* box, const std::array<QColor, 2>& highlights) {
    // Grabs the box as drawn and counts the pixels that exactly match the active or the inactive
    // highlight colour.
    const QImage image = box->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel == highlights[0] || pixel == highlights[1];
        }
    }
    return count;
}

TEST_F(MainWindowTest, TheKeywordBoxHidesItsSelectionWhileItDoesNotHaveTheFocus) {
    QLineEdit* box = window->keyword_box();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
    box->setText(QStringLiteral("selected keyword"));
    box->selectAll();
    // Both colours are taken so that a selection drawn as in an inactive window also counts as
    // shown.
    const std::array<QColor, 2> highlights{
        box->palette().color(QPalette::Active, QPalette::Highlight),
        box->palette().color(QPalette::Inactive, QPalette::Highlight)};
    const int shown = selection_pixels(box, highlights);
    // More than 200 pixels makes sure the selection is really drawn, so that a count of 0 later
    // means it was hidden.
    ASSERT_GT(shown, 200) << "the selection shows while the box has the focus";

    QMessageBox message(QMessageBox::Question, QStringLiteral("box"), QStringLiteral("text"),
                        QMessageBox::Ok);
    struct Away {
        const char* name;
        std::function<void()> go;
        std::function<void()> come_back;
    };
    const Away aways[] = {
        {"a menu of the menu bar open",
         [this] { page_menu(*window)->popup(window->mapToGlobal(QPoint(20, 20))); },
         [this] { page_menu(*window)->close(); }},
        {"a message box up",
         [&message] {
             // An ASSERT inside the lambda returns from the lambda only, so a failure here does
             // not end the loop.
             message.show();
             message.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&message));
         },
         [this, &message] {
             message.hide();
             window->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
         }},
    };
    for (const Away& away : aways) {
        away.go();
        // Gives the box time to repaint after losing the focus before it is grabbed.
        QTest::qWait(100);
        EXPECT_EQ(selection_pixels(box, highlights), 0) << away.name;
        // Hiding the selection must not drop it: the text stays selected.
        EXPECT_EQ(box->selectedText(), QStringLiteral("selected keyword")) << away.name << ": kept";
        away.come_back();
        // Waits for the same count as before, so the selection must be drawn again in full.
        EXPECT_TRUE(QTest::qWaitFor([&] { return selection_pixels(box, highlights) == shown; }))
            << away.name << ": shown again with the focus back";
    }
}

// Both the main Return key and the keypad Enter key are tried.
TEST_F(MainWindowTest, EnterInTheKeywordBoxClicksNothingAndKeepsTheFocus) {
    QSignalSpy clicks(window->search_button(), &QPushButton::clicked);
    window->keyword_box()->setFocus();
    QTest::keyClicks(window->keyword_box(), "tv");
    QTest::keyClick(window->keyword_box(), Qt::Key_Return);
    QTest::keyClick(window->keyword_box(), Qt::Key_Enter);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window->keyword_box());
}

TEST_F(MainWindowTest, SpaceOnTheFocusedSearchButtonClicksIt) {
    QSignalSpy clicks(window->search_button(), &QPushButton::clicked);
    window->search_button()->setFocus();
    QTest::keyClick(window->search_button(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

// Three rows whose cells read "3-0" to "1-6": row 0 column 1 holds "3-1" and row 2 column 0 holds
// "1-0", so a sort would reverse the rows.
class ResultListClicks : public test::ShownWindow {
  protected:
    void SetUp() override {
        ShownWindow::SetUp();
        list = window->result_list();
        for (int row = 0; row < 3; ++row) {
            list->insertRow(row);
            for (int column = 0; column < 7; ++column) {
                list->set_cell_bytes(row, column,
                                     std::to_string(3 - row) + "-" + std::to_string(column));
            }
        }
    }
    // The centre of the row's column 1 cell, in viewport coordinates, as the mouse functions take
    // them.
    QPoint centre_of_row(int row) const {
        return list->visualRect(list->model()->index(row, 1)).center();
    }
    // The first selected row, or -1 when none is selected.
    int selected() const {
        const auto rows = list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    ResultList* list = nullptr;
};

// Records the selection at the moment the signal arrives, so the row must already be selected
// then.
TEST_F(ResultListClicks, AClickOnARowSelectsItBeforeTheEventIsRaised) {
    int selected_when_raised = -2;
    QObject::connect(list, &ResultList::rows_area_clicked,
                     [&] { selected_when_raised = selected(); });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre_of_row(1));
    EXPECT_EQ(selected_when_raised, 1);
    QSignalSpy clicks(list, &ResultList::rows_area_clicked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre_of_row(1));
    EXPECT_EQ(clicks.count(), 1) << "a click on the selected row raises the event again";
}

// Selects row 2 first; the click 5 pixels above the viewport's bottom lies below the three rows,
// and must clear the selection before the signal is raised.
TEST_F(ResultListClicks, AClickBelowTheRowsRaisesTheEventWithNoRowSelected) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre_of_row(2));
    ASSERT_EQ(selected(), 2);
    int selected_when_raised = -2;
    QObject::connect(list, &ResultList::rows_area_clicked,
                     [&] { selected_when_raised = selected(); });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(30, list->viewport()->height() - 5));
    EXPECT_EQ(selected_when_raised, -1);
}

TEST_F(ResultListClicks, APressOnARowReleasedOutsideTheListIsNoClick) {
    QSignalSpy clicks(list, &ResultList::rows_area_clicked);
    const QRect rows = list->viewport()->rect();
    // Points relative to the viewport: a negative y lies above the list, and values past its right
    // or bottom edges lie outside it.
    const std::pair<const char*, QPoint> releases[] = {
        {"right of the list", QPoint(rows.right() + 40, centre_of_row(1).y())},
        {"above the list, on the keyword box", QPoint(400, -30)},
        {"below the list, on the preview pane", QPoint(100, rows.bottom() + 60)},
    };
    for (const auto& [where, point] : releases) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre_of_row(1));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(clicks.count(), 0) << "released " << where;
    }
    // The cancelled press leaves nothing behind: the next real click counts once.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre_of_row(0));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ResultListClicks, RightClicksKeyboardSelectionAndHeaderClicksRaiseNothing) {
    QSignalSpy clicks(list, &ResultList::rows_area_clicked);
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, centre_of_row(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(clicks.count(), 0);

    // A click on a column header neither sorts nor changes the selection.
    const int before = selected();
    QHeaderView* header = list->horizontalHeader();
    // Clicks 10 pixels inside the second header section; with sorting off, the rows keep their
    // order and the selection stays.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(list->cell_bytes(0, 0), "3-0");
    EXPECT_EQ(list->cell_bytes(2, 0), "1-0");
    EXPECT_EQ(clicks.count(), 0);
}

// The clock ticks every 1000 ms from the start; the auto-search timer has a period of 0 and is not
// running.
TEST_F(MainWindowTest, ClockTimerRunsFromCreationAndAutoSearchTimerIsStopped) {
    EXPECT_EQ(window->timer(controls::Timer::clock)->period(), 1000);
    EXPECT_TRUE(window->timer(controls::Timer::clock)->is_running());
    EXPECT_EQ(window->timer(controls::Timer::auto_search)->period(), 0);
    EXPECT_FALSE(window->timer(controls::Timer::auto_search)->is_running());
}

// The web view is made only once the pane gets its first address, so at the start no view of the
// engine exists.
TEST_F(MainWindowTest, PreviewPaneStartsBlankWithoutAWebEngine) {
    const PreviewPane* pane = window->preview_pane();
    EXPECT_TRUE(pane->address().empty());
    EXPECT_EQ(pane->view(), nullptr) << "the web view comes with the first address";
    EXPECT_TRUE(pane->findChildren<QWebEngineView*>().isEmpty());
    EXPECT_EQ(pane->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(pane->autoFillBackground());
}

// The web view's library is loaded in idle time once the list has drawn its first rows,
// so that the first click does not wait for it; an empty list loads nothing, and the
// view itself still comes with the first address. Its files are read ahead into the page
// cache as soon as the window is drawn, so that the loading does not wait for the disk.
TEST_F(MainWindowTest, TheWebViewLibraryLoadsOnceTheFirstRowsAreDrawn) {
    // 300 ms lets the empty list be drawn; it loads nothing, since loading waits for drawn rows.
    QTest::qWait(300);
    EXPECT_FALSE(window->web_pane_preload().done()) << "the empty list was drawn";
    const WebPanePreload& preload = window->web_pane_preload();
    // The test links the web engine, so that little or nothing of what the library needs
    // is left to load (the program's own start is measured by preview_on_screen_bench).
    EXPECT_GE(preload.files_found(), 1u) << "the library in the build tree";
    // Reading ahead starts once the window is drawn, and must reach every file found within 5
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&preload] { return preload.files_read_ahead() == preload.files_found(); }, 5000))
        << "all there to read ahead";
    ResultList* list = window->result_list();
    list->setRowCount(1);
    list->set_cell_bytes(0, 1, "name");
    // The row has been added but not yet drawn, so loading has not started.
    EXPECT_FALSE(window->web_pane_preload().done()) << "not before the row is drawn";
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->web_pane_preload().done(); }, 5000));
    // Loading the library does not make the view; the pane still has none, and prepare_web_engine
    // then finds the library in place.
    EXPECT_EQ(window->preview_pane()->view(), nullptr);
    EXPECT_TRUE(window->preview_pane()->prepare_web_engine()) << "the library is there";
}

}  // namespace
}  // namespace pricelookup::ui
