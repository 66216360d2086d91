// The real program, measured from inside once its window is up, under whatever desktop
// settings the test starts it with: the fonts the window's parts draw with, whether the
// texts that are widest for their controls fit them, Qt's own texts (a message box's
// button, the keyword box's context menu) and the window icon. It writes one line per
// fact to PRICELOOKUP_LOOK_REPORT, UTF-8, and closes the window:
//   font <part> <pixel size> <cjk 0/1> <family>
//   fit <text's place> <pixels needed> <pixels there>
//   message_button <caption>
//   context_menu <caption>|<caption>|...   (without the shortcuts)
//   icon <null 0/1> <red>,<green>,<blue> of the 48-pixel icon's centre
//   scale <device pixel ratio>

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/qt_controls.h"
#include "app/qt_shell.h"
#include "ui/main_window.h"
#include "ui/result_list.h"
#include "ui/window_definition.h"

namespace {

using namespace pricelookup;

void report(const QString& line) {
    const char* path = std::getenv("PRICELOOKUP_LOOK_REPORT");
    std::ofstream(path != nullptr ? path : "/dev/null", std::ios::app)
        << line.toStdString() << "\n";
}

// cjk is 1 when the face drawn with covers Simplified Chinese.
void report_font(const char* part, const QWidget& widget) {
    const QFontInfo info(widget.font());
    const bool cjk =
        QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::SimplifiedChinese);
    report(QString("font %1 %2 %3 %4")
               .arg(part)
               .arg(info.pixelSize())
               .arg(cjk ? 1 : 0)
               .arg(info.family()));
}

void report_fit(const QString& place, int needed, int room) {
    report(QString("fit %1 %2 %3").arg(place).arg(needed).arg(room));
}

// A cell fits when the delegate's size for its text (the text and the style's margins)
// is within the column's width and the row's height.
void report_cell_fit(ui::ResultList& list, int column, const QString& text, const char* place) {
    list.setRowCount(1);
    auto* cell = new QTableWidgetItem(text);
    list.setItem(0, column, cell);
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.font = list.font();
    option.fontMetrics = QFontMetrics(list.font());
    const QModelIndex index = list.model()->index(0, column);
    const QSize needed = list.itemDelegate()->sizeHint(option, index);
    report_fit(QString("%1_width").arg(place), needed.width(), list.columnWidth(column));
    report_fit(QString("%1_height").arg(place), needed.height(), list.rowHeight(0));
    list.setRowCount(0);
}

// A button's caption fits when it lies within the button's contents rectangle (inside
// its frame), less the style's margin on either side.
void report_button_fit(const QPushButton& button, const char* place) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect contents =
        button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const int margin = button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const QFontMetrics metrics(button.font());
    report_fit(QString("%1_width").arg(place),
               metrics.horizontalAdvance(button.text()) + 2 * margin, contents.width());
    report_fit(QString("%1_height").arg(place), metrics.height(), contents.height());
}

void report_label_fit(const QLabel& label, const char* place) {
    const QFontMetrics metrics(label.font());
    const QRect contents = label.contentsRect();
    report_fit(QString("%1_width").arg(place), metrics.horizontalAdvance(label.text()),
               contents.width());
    report_fit(QString("%1_height").arg(place), metrics.height(), contents.height());
}

void measure(ui::MainWindow& window) {
    report(QString("scale %1").arg(window.devicePixelRatio()));
    report_font("application", window);
    report_font("keyword_box", *window.keyword_box());
    report_font("search_button", *window.search_button());
    report_font("result_list", *window.result_list());
    report_font("list_header", *window.result_list()->horizontalHeader());
    report_font("menu_bar", *window.menuBar());
    report_font("status_bar", *window.status_part(0));
    report_font("hint_label", *window.hint_label());

    ui::ResultList& list = *window.result_list();
    const QHeaderView& header = *list.horizontalHeader();
    for (int column = 0; column < list.columnCount(); ++column) {
        report_fit(QString("header_%1").arg(column), header.sectionSizeHint(column),
                   header.sectionSize(column));
    }
    report_cell_fit(list, 5, "2026-10-15", "quote_date");
    report_button_fit(*window.search_button(), "search_button");
    report_label_fit(*window.hint_label(), "hint_label");
    for (int part = 0; part < std::ssize(ui::definition::status_parts); ++part) {
        report_label_fit(*window.status_part(part),
                         QString("status_%1").arg(part).toLatin1().constData());
    }

    const std::unique_ptr<QMenu> menu(window.keyword_box()->createStandardContextMenu());
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) captions << action->text().section('\t', 0, 0);  // no shortcut
    }
    report("context_menu " + captions.join('|'));

    const QIcon icon = window.windowHandle() != nullptr ? window.windowHandle()->icon() : QIcon();
    const QImage picture = icon.pixmap(48, 48).toImage();
    const QColor centre = picture.isNull() ? QColor() : picture.pixelColor(picture.rect().center());
    report(QString("icon %1 %2,%3,%4")
               .arg(icon.isNull() ? 1 : 0)
               .arg(centre.red())
               .arg(centre.green())
               .arg(centre.blue()));
}

// Reports the caption of the open message box's button and closes the box with it.
void answer_message_box() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        QTimer::singleShot(20, answer_message_box);
        return;
    }
    report("message_button " + box->button(QMessageBox::Ok)->text());
    box->button(QMessageBox::Ok)->click();
}

}  // namespace

int main() {
    app::ProgramHooks hooks;
    hooks.before_event_loop = [](ui::MainWindow& window, app::QtShell& shell) {
        if (!QTest::qWaitForWindowExposed(&window, 10000)) report("never exposed");
        QTest::qWait(200);
        measure(window);
        QTimer::singleShot(0, &window, [&window, &shell] {
            // The program's own message box, as a click on a row opens it.
            app::QtControls controls(window, shell);
            QTimer::singleShot(0, answer_message_box);
            controls.show_message("x", controls::message_information);
            window.close();
        });
    };
    return app::run_program(hooks);
}
