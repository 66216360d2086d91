#pragma once

// Lets the window manager's close request reach the main window while a dialog of
// the preview page is open. The page's dialogs are modal, and the toolkit drops a
// close request (WM_DELETE_WINDOW) for a window that a modal dialog blocks: without
// this watch, a page that keeps a dialog open keeps the close box from doing anything.
// The watch sees the request before the toolkit does and closes the window itself;
// the program then ends as after any close, and the dialog's event loop with it.
// The program's own message boxes still hold the window as before. X11 only: under
// another window system the watch sees no such request and changes nothing.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace pricelookup::ui {

class PageDialogCloseWatch : public QAbstractNativeEventFilter {
  public:
    // Watches from now on until destroyed: a close request for `window` while
    // `page_dialog_open()` holds closes `window` from the event loop.
    //   PageDialogCloseWatch watch(window, [&] { return pane.page_dialog_open(); });
    PageDialogCloseWatch(QWidget& window, std::function<bool()> page_dialog_open);
    ~PageDialogCloseWatch() override;
    PageDialogCloseWatch(const PageDialogCloseWatch&) = delete;
    PageDialogCloseWatch& operator=(const PageDialogCloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

  private:
    // Whether the X event is the window manager's close request for the window.
    bool is_close_request(const void* event);
    // Looks up the two atoms of the close request once; false when there is no X11.
    bool know_atoms();

    QPointer<QWidget> m_window;
    std::function<bool()> m_page_dialog_open;
    std::uint32_t m_protocols_atom = 0;
    std::uint32_t m_delete_window_atom = 0;
};

}  // namespace pricelookup::ui
