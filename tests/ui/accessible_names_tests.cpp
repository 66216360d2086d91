// What a screen reader finds in the main window: every control reached from the
// window through the accessibility tree, with its name and its role.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWebEngineView>
#include <functional>
#include <string>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/support/web_view.h"
#include "tests/ui/window_fixture.h"
#include "ui/preview_pane.h"
#include "ui/result_list.h"

namespace pricelookup::ui {
namespace {

using AccessibleNames = test::ShownWindow;

// The interface of `widget` as met on the way down from `root`, or null when the
// tree does not lead to it.
QAccessibleInterface* find_in_tree(QAccessibleInterface* root, const QObject* widget,
                                   int depth = 0) {
    if (root == nullptr || depth > 12) return nullptr;
    if (root->object() == widget) return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = find_in_tree(root->child(i), widget, depth + 1))
            return found;
    }
    return nullptr;
}

TEST_F(AccessibleNames, EveryControlIsReachedFromTheWindowWithItsNameAndRole) {
    struct Case {
        const char* control;
        std::function<QWidget*(const MainWindow&)> widget;
        std::string_view name;
        QAccessible::Role role;
    };
    // The names written out: what a screen reader says, not the constants the window
    // is built from.
    const Case cases[] = {
        {"hint label", [](const MainWindow& w) { return w.hint_label(); },
         gbk::text<"请输入你想查询的器材名称,程序自动帮你完成搜索操作!">, QAccessible::StaticText},
        {"keyword box", [](const MainWindow& w) { return w.keyword_box(); },
         gbk::text<"请输入你想查询的器材名称,程序自动帮你完成搜索操作!">,
         QAccessible::EditableText},
        {"search button", [](const MainWindow& w) { return w.search_button(); }, gbk::text<"搜索">,
         QAccessible::Button},
        {"result list", [](const MainWindow& w) { return w.result_list(); },
         gbk::text<"搜索结果列表">, QAccessible::Table},
        {"preview pane", [](const MainWindow& w) { return w.preview_pane(); },
         gbk::text<"产品图片预览">, QAccessible::NoRole},
        {"status bar", [](const MainWindow& w) { return w.statusBar(); }, gbk::text<"状态条">,
         QAccessible::StatusBar},
        {"central area", [](const MainWindow& w) { return w.centralWidget(); },
         gbk::text<"主窗口区域">, QAccessible::NoRole},
        {"menu bar", [](const MainWindow& w) { return w.menuBar(); }, gbk::text<"菜单栏">,
         QAccessible::MenuBar},
        {"first menu's list",
         [](const MainWindow& w) { return w.menuBar()->actions().at(0)->menu(); },
         gbk::text<"选择页数">, QAccessible::PopupMenu},
        {"second menu's list",
         [](const MainWindow& w) { return w.menuBar()->actions().at(1)->menu(); },
         gbk::text<"重启刷新">, QAccessible::PopupMenu},
    };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(root, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* widget = c.widget(*window);
        QAccessibleInterface* found = find_in_tree(root, widget);
        ASSERT_NE(found, nullptr) << "not reachable from the window";
        EXPECT_EQ(found->text(QAccessible::Name), q(c.name));
        if (c.role != QAccessible::NoRole) {
            EXPECT_EQ(found->role(), c.role);
        }
    }
}

TEST_F(AccessibleNames, TheListsScrollBarsAreNamedByTheirDirection) {
    // They appear once the rows outgrow the list; a screen reader finds them by
    // position, so their names say which one it is.
    struct Case {
        const char* bar;
        QScrollBar* widget;
        std::string_view name;
    };
    const Case cases[] = {
        {"horizontal", window->result_list()->horizontalScrollBar(), gbk::text<"水平滚动条">},
        {"vertical", window->result_list()->verticalScrollBar(), gbk::text<"垂直滚动条">},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(c.widget);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->role(), QAccessible::ScrollBar);
        EXPECT_EQ(bar->text(QAccessible::Name), q(c.name));
    }
}

TEST_F(AccessibleNames, TheMenuListsKeepTheirNamesWhenTheBarIsRebuilt) {
    window->set_menu_item_hidden(controls::MenuItem::previous_page, true);
    QMenu* menu = window->menuBar()->actions().at(0)->menu();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), q(gbk::text<"选择页数">));
}

TEST_F(AccessibleNames, TheApplicationListsOnlyItsShownWindows) {
    // A window that exists but is never shown, as the web view's offscreen one.
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("Offscreen"));
    hidden.winId();  // a native window of its own, never shown
    QWidget shown;
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    QObjectList children;
    for (int i = 0; i < application->childCount(); ++i) {
        QAccessibleInterface* child = application->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(application->indexOfChild(child), i);
        children.append(child->object());
    }
    EXPECT_TRUE(children.contains(window.get()));
    EXPECT_TRUE(children.contains(&shown));
    EXPECT_FALSE(children.contains(&hidden));
    QAccessibleInterface* hidden_interface = QAccessible::queryAccessibleInterface(&hidden);
    ASSERT_NE(hidden_interface, nullptr);
    EXPECT_EQ(application->indexOfChild(hidden_interface), -1);
}

// Messages the toolkit prints while a test asks its questions.
std::vector<std::string>& printed() {
    static std::vector<std::string> messages;
    return messages;
}

TEST_F(AccessibleNames, TheResultListAnswersAboutPlacesOutsideItWithoutAWarning) {
    struct Case {
        const char* list;
        int rows;
    };
    const Case cases[] = {{"empty", 0}, {"two rows", 2}};
    ResultList* list = window->result_list();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    const int columns = list->columnCount();
    printed().clear();
    const QtMessageHandler before =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            printed().push_back(text.toStdString());
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        list->setRowCount(c.rows);
        for (int row = 0; row < c.rows; ++row) list->set_cell_bytes(row, 1, "tv");
        ASSERT_EQ(table->tableInterface()->rowCount(), c.rows);
        const std::pair<int, int> outside[] = {{-1, 0},      {c.rows, 0},  {0, -1},
                                               {0, columns}, {1000000, 2}, {-5, -5}};
        for (const auto& [row, column] : outside) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            QAccessibleInterface* place = table->tableInterface()->cellAt(row, column);
            ASSERT_NE(place, nullptr);
            QAccessibleTableCellInterface* cell = place->tableCellInterface();
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->isSelected());
            EXPECT_EQ(cell->rowIndex(), -1);
            EXPECT_EQ(cell->rowExtent(), 0);
            EXPECT_EQ(cell->columnExtent(), 0);
            EXPECT_TRUE(cell->rowHeaderCells().isEmpty());
            EXPECT_EQ(table->indexOfChild(place), -1);
            EXPECT_EQ(cell->table(), table);
        }
        // Inside the list, the cells are the toolkit's.
        if (c.rows > 0) {
            QAccessibleInterface* inside = table->tableInterface()->cellAt(c.rows - 1, 1);
            ASSERT_NE(inside, nullptr);
            EXPECT_EQ(inside->tableCellInterface()->rowIndex(), c.rows - 1);
            EXPECT_EQ(inside->text(QAccessible::Name), QStringLiteral("tv"));
            EXPECT_GE(table->indexOfChild(inside), 0);
        }
        // A column's header, also before its first row.
        QAccessibleInterface* place = table->tableInterface()->cellAt(c.rows, 1);
        const auto headers = place->tableCellInterface()->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers.at(0)->text(QAccessible::Name), q(gbk::text<"器材名称">));
        EXPECT_EQ(table->child(-1), nullptr);
        EXPECT_EQ(table->child(table->childCount()), nullptr);
        // The corner where the headers meet, named by what it is.
        QAccessibleInterface* corner = table->child(0);
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->role(), QAccessible::Pane);
        EXPECT_EQ(corner->text(QAccessible::Name), q(gbk::text<"表格左上角">));
        EXPECT_EQ(table->indexOfChild(corner), 0);
        EXPECT_EQ(corner->parent(), table);
    }
    qInstallMessageHandler(before);
    EXPECT_EQ(printed(), std::vector<std::string>{});
}

TEST_F(AccessibleNames, TheKeywordBoxIsNamedByTheHintInFrontOfIt) {
    // The hint is what the user reads before typing; a screen reader says the same.
    const QString hint = window->hint_label()->text().trimmed();
    ASSERT_FALSE(hint.isEmpty());
    // Its value stays what was typed, apart from its name.
    window->keyword_box()->setText(QStringLiteral("tv"));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window->keyword_box());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Value), QStringLiteral("tv"));
    EXPECT_EQ(box->text(QAccessible::Name), hint);
}

}  // namespace
}  // namespace pricelookup::ui
