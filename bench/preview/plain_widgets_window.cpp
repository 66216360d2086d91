// The start-up reference of preview_on_screen_bench: a plain Qt Widgets window with
// the main window's controls at their places (menu bar, hint, keyword box, button,
// a seven-column table, a white pane, a three-part status bar), with the same texts
// and fonts, but no web view and not linked with Qt WebEngine.

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include "gbk/gbk_codec.h"
#include "ui/window_definition.h"

namespace {

namespace definition = pricelookup::ui::definition;

// Definition texts are stored as GBK bytes; they are converted to UTF-8 first, and
// QString::fromStdString then reads them as UTF-8.
QString text(std::string_view gbk) {
    return QString::fromStdString(pricelookup::gbk::to_utf8(gbk));
}

// Every control gets an absolute geometry in the client widget's coordinates; no layout is set, so
// nothing moves them afterwards.
void place(QWidget* widget, const definition::Rect& rect) {
    widget->setGeometry(rect.left, rect.top, rect.width, rect.height);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(text(definition::window_title));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);

    auto* hint = new QLabel(text(definition::hint_label_text), client);
    place(hint, definition::hint_label_rect);
    QFont hint_font = hint->font();
    hint_font.setPixelSize(definition::hint_label_pixel_size);
    hint_font.setWeight(QFont::Bold);
    hint->setFont(hint_font);
    place(new QLineEdit(client), definition::keyword_box_rect);
    place(new QPushButton(text(definition::search_button_caption), client),
          definition::search_button_rect);

    // The table starts with zero rows; its column count and header titles come from
    // result_columns, so the two always agree.
    auto* table = new QTableWidget(0, static_cast<int>(definition::result_columns.size()), client);
    place(table, definition::result_list_rect);
    QStringList titles;
    for (const auto& column : definition::result_columns) titles << text(column.title);
    table->setHorizontalHeaderLabels(titles);
    // The int column index is cast back to size_t to index result_columns.
    for (int c = 0; c < table->columnCount(); ++c) {
        table->setColumnWidth(c, definition::result_columns[static_cast<std::size_t>(c)].width);
    }
    table->verticalHeader()->hide();

    // The pane only paints its background: it has no children, and auto-fill with a white Window
    // colour makes it a white rectangle.
    auto* pane = new QWidget(client);
    place(pane, definition::preview_pane_rect);
    pane->setAutoFillBackground(true);
    QPalette white = pane->palette();
    white.setColor(QPalette::Window, Qt::white);
    pane->setPalette(white);

    // The labels are created without a parent; addWidget puts them in the status bar, which then
    // owns them.
    for (const auto& part : definition::status_parts) {
        auto* label = new QLabel(text(part.start_text));
        label->setMinimumWidth(part.width);
        window.statusBar()->addWidget(label);
    }
    QMenuBar* bar = window.menuBar();
    // The menu bar is drawn inside the window even on platforms that offer a global menu bar.
    bar->setNativeMenuBar(false);
    QMenu* pages = bar->addMenu(text(definition::page_menu_caption));
    for (const auto& entry : definition::page_menu_items) pages->addAction(text(entry.caption));
    QMenu* restart = bar->addMenu(text(definition::restart_menu_caption));
    for (const auto& entry : definition::restart_menu_items)
        restart->addAction(text(entry.caption));

    // No slot is connected to this timer, so each timeout only wakes the event loop.
    QTimer clock;
    clock.start(definition::clock_timer_start_period);
    // The window cannot be resized, so the absolute geometries above stay where they were placed.
    window.setFixedSize(definition::window_outer_size.width, definition::window_outer_size.height);
    window.show();
    return QApplication::exec();
}
