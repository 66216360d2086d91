#pragma once

// The main window as its definition describes it. It only builds and exposes the
// controls and reports what happens to them; what the program does in reply lives in
// the handlers, which reach the window through QtControls.

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>

#include "controls/controls.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pricelookup::ui {

class ClipboardGuard;
class PageDialogCloseWatch;
class PaneEscapeWatch;
class PeriodTimer;
class PreviewPane;
class ResultList;
class StatusBar;
class WebPanePreload;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QLabel* hint_label() const { return m_hint_label; }
    QLineEdit* keyword_box() const { return m_keyword_box; }
    // What keeps the preview pane's pages off the clipboard; the program's own writes
    // go through it.
    ClipboardGuard& clipboard_guard() const { return *m_clipboard_guard; }
    QPushButton* search_button() const { return m_search_button; }
    ResultList* result_list() const { return m_result_list; }
    PreviewPane* preview_pane() const { return m_preview_pane; }
    // What loads the preview pane's web view library once the first rows are drawn.
    const WebPanePreload& web_pane_preload() const { return *m_web_pane_preload; }
    QLabel* status_part(std::int32_t part) const;
    // Writes a status part as set_part_text does; part 0 is announced to screen readers.
    void set_status_part_text(std::int32_t part, const QString& text);
    StatusBar* status_bar() const { return m_status_bar; }
    PeriodTimer* timer(controls::Timer which) const;
    QAction* menu_action(controls::MenuItem item) const;

    // Hides or shows a menu item, rebuilding the menu bar only on a real change.
    void set_menu_item_hidden(controls::MenuItem item, bool hidden);
    bool is_menu_item_hidden(controls::MenuItem item) const;
    // How many times the menu bar has been built, the first time included.
    int menu_bar_builds() const { return m_menu_bar_builds; }

    // Places the window centred on the primary screen: (screen − outer size) / 2 with
    // integer division, negative coordinates on a small screen included. The outer
    // size is the defined one unless a thick frame made the window grow.
    void place_on_screen();

    // The client area the contents need: the controls at their places, the menu bar
    // above them and the status bar below. 752 × 559 with the window's 12-pixel font.
    //   window.contents_size();   // QSize(752, 559)
    QSize contents_size() const;

  signals:
    // The user (or the desktop session) asks to close the window.
    void close_requested();
    // The window's size changed after it was first shown.
    void size_changed();

  protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build_controls();
    void build_status_bar();
    void build_menu_bar();
    void fit_outer_size();
    // Makes a maximise that a title bar asks for harmless, and undoes it.
    void keep_unmaximised();
    // The controls Tab moves through, in order.
    std::array<QWidget*, 4> tab_order() const;

    QLabel* m_hint_label = nullptr;
    QLineEdit* m_keyword_box = nullptr;
    QPushButton* m_search_button = nullptr;
    ResultList* m_result_list = nullptr;
    PreviewPane* m_preview_pane = nullptr;
    StatusBar* m_status_bar = nullptr;
    PeriodTimer* m_auto_search_timer = nullptr;
    PeriodTimer* m_clock_timer = nullptr;
    std::array<QAction*, 4> m_actions{};
    std::array<bool, 4> m_hidden{};
    int m_menu_bar_builds = 0;
    QMargins m_fitted_frame{-1, -1, -1, -1};
    QTimer m_frame_watch;
    int m_frame_checks = 0;
    bool m_watching_window_state = false;
    bool m_limits_lifted = false;
    // The client size the window keeps: the defined one, or what the frame leaves.
    QSize m_fixed_client_size;
    // The close box works while a dialog of the preview page is open, too.
    std::unique_ptr<PageDialogCloseWatch> m_close_watch;
    // Esc closes the window while the focus is in the preview pane, too.
    std::unique_ptr<PaneEscapeWatch> m_escape_watch;
    ClipboardGuard* m_clipboard_guard = nullptr;
    WebPanePreload* m_web_pane_preload = nullptr;
};

}  // namespace pricelookup::ui
