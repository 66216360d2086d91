#pragma once

// Lets Esc close the main window while the keyboard focus is in the preview pane. The
// web view hands every key to its page first, and the page's document does not give
// Esc back: without the watch, Esc did nothing there. The watch sees the key before the
// view does, whatever the page does with keys. A page's own dialog is a window of its
// own: Esc there closes the dialog, as in any box.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pricelookup::ui {

class PaneEscapeWatch : public QObject {
    Q_OBJECT

  public:
    // Watches the application's key presses from now on until destroyed: Esc, without
    // Shift, Ctrl or Alt, pressed in `pane` or a widget inside it, closes `window`.
    //   PaneEscapeWatch watch(*preview_pane, *main_window);
    PaneEscapeWatch(QWidget& pane, QWidget& window);
    ~PaneEscapeWatch() override;
    PaneEscapeWatch(const PaneEscapeWatch&) = delete;
    PaneEscapeWatch& operator=(const PaneEscapeWatch&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> m_pane;
    QPointer<QWidget> m_window;
};

}  // namespace pricelookup::ui
