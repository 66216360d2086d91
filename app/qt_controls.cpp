#include "app/qt_controls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QWindow>
#include <limits>

#include "lifecycle/fatal_error_message.h"
#include "lifecycle/program_end.h"
#include "ui/clipboard_guard.h"
#include "ui/period_timer.h"
#include "ui/preview_pane.h"
#include "ui/qt_text.h"
#include "ui/result_list.h"
#include "ui/window_definition.h"

namespace pricelookup::app {
namespace {

bool is_cell(std::int32_t row, std::int32_t column, const ui::ResultList& list) {
    return row >= 0 && row < list.rowCount() && column >= 0 && column < list.columnCount();
}

// The box's icon is a picture without a text, its buttons sit in a panel without one:
// screen readers name them by what they are.
void name_message_parts(QMessageBox& box, QMessageBox::Icon icon) {
    if (auto* buttons = box.findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox"))) {
        buttons->setAccessibleName(ui::to_qstring(ui::definition::message_buttons_accessible_name));
    }
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    if (label == nullptr) return;
    if (icon == QMessageBox::Information) {
        label->setAccessibleName(ui::to_qstring(ui::definition::information_icon_accessible_name));
    } else if (icon == QMessageBox::Question) {
        label->setAccessibleName(ui::to_qstring(ui::definition::question_icon_accessible_name));
    }
}

}  // namespace

QtControls::QtControls(ui::MainWindow& window, lifecycle::Shell& shell)
    : m_window(&window), m_shell(shell) {}

ui::MainWindow& QtControls::window() {
    // A handler still running when the program ends (one that was suspended in a
    // message box, say) stops at its next operation instead of going on.
    if (m_shell.has_ended()) throw lifecycle::ProgramEnd{lifecycle::exit_normal};
    if (m_window.isNull()) m_shell.report_fatal_error(0, lifecycle::control_window_missing);
    return *m_window;
}

std::string QtControls::read_text() {
    return ui::to_gbk(window().keyword_box()->text());
}

void QtControls::set_focus() {
    window().keyword_box()->setFocus(Qt::OtherFocusReason);
}

void QtControls::set_item_visible(controls::MenuItem item, bool visible) {
    window().set_menu_item_hidden(item, !visible);
}

void QtControls::set_period(controls::Timer timer, std::int32_t period_ms) {
    window().timer(timer)->set_period(period_ms);
}

void QtControls::set_part_text(std::int32_t part, std::string_view text) {
    window().set_status_part_text(part, ui::to_qstring(text));
}

void QtControls::clear_rows() {
    ui::ResultList& list = *window().result_list();
    list.clearContents();
    list.setRowCount(0);
}

std::int32_t QtControls::append_row(std::string_view caption) {
    ui::ResultList& list = *window().result_list();
    const int row = list.rowCount();
    if (row == std::numeric_limits<int>::max()) return controls::no_row;
    list.insertRow(row);
    if (list.rowCount() != row + 1) return controls::no_row;
    for (int column = 0; column < list.columnCount(); ++column) {
        list.set_cell_bytes(row, column, column == 0 ? caption : std::string_view());
    }
    return row;
}

void QtControls::set_cell_text(std::int32_t row, std::int32_t column, std::string_view text) {
    ui::ResultList& list = *window().result_list();
    if (is_cell(row, column, list)) list.set_cell_bytes(row, column, text);
}

std::string QtControls::get_cell_text(std::int32_t row, std::int32_t column) {
    const ui::ResultList& list = *window().result_list();
    return is_cell(row, column, list) ? list.cell_bytes(row, column) : std::string();
}

std::int32_t QtControls::selected_row() {
    const QModelIndexList rows = window().result_list()->selectionModel()->selectedRows();
    return rows.isEmpty() ? controls::no_row : rows.first().row();
}

void QtControls::show_message(std::string_view text, std::int32_t flags) {
    window();
    // No owner window; application-modal, so every window of the program is disabled
    // while the box runs its own event loop and the timers go on ticking.
    const QMessageBox::Icon icon =
        (flags & controls::message_information) != 0 ? QMessageBox::Information
        : (flags & controls::message_question) != 0  ? QMessageBox::Question
                                                     : QMessageBox::NoIcon;
    QMessageBox box(icon, ui::to_qstring(ui::definition::message_caption), ui::to_qstring(text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    name_message_parts(box, icon);
    box.setWindowModality(Qt::ApplicationModal);
    // Still no owner widget, but the window system learns which window the box blocks,
    // so that it keeps the box above that window when the user clicks the window. X11
    // window managers keep a box without one above the whole program anyway; Wayland
    // compositors only know what they are told.
    box.winId();
    box.windowHandle()->setTransientParent(m_window->windowHandle());
    box.exec();
    window();  // the program may have ended while the box was open
}

void QtControls::show_address(std::string_view address) {
    window().preview_pane()->show_address(address);
}

bool QtControls::copy_to_clipboard(std::string_view text) {
    window();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return false;
    // Plain text only: QClipboard::setText would do, but the mime data is made here so
    // that nothing but text/plain can ever be offered alongside.
    const QString name = ui::to_qstring(text);
    auto* data = new QMimeData;
    data->setText(name);
    {
        // The program's own write, which the guard against the pane's pages keeps.
        const ui::ClipboardGuard::OwnWrite own(window().clipboard_guard());
        clipboard->setMimeData(data, QClipboard::Clipboard);  // the clipboard owns it now
    }
    const QMimeData* held = clipboard->mimeData(QClipboard::Clipboard);
    return held != nullptr && held->hasText() && held->text() == name;
}

}  // namespace pricelookup::app
