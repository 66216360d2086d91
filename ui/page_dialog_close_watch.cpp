/*
 * Filters the application's native events for as long as the watch exists. For each xcb event it
 * checks whether it is a WM_PROTOCOLS client message naming WM_DELETE_WINDOW and aimed at the
 * watched window's native id. When it is, and the page-dialog check holds, the event is consumed
 * and a close of the window is queued. The two atoms are looked up once, on the first such client
 * message, and kept.
 */
#include "ui/page_dialog_close_watch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace pricelookup::ui {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    // Passing 1 as only_if_exists gives XCB_ATOM_NONE for an unknown name rather than creating the
    // atom.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data());
    // xcb allocates the reply with malloc, so it is released with std::free; an error gives a null
    // reply and so XCB_ATOM_NONE.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

PageDialogCloseWatch::PageDialogCloseWatch(QWidget& window, std::function<bool()> page_dialog_open)
    : m_window(&window), m_page_dialog_open(std::move(page_dialog_open)) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installNativeEventFilter(this);
    }
}

PageDialogCloseWatch::~PageDialogCloseWatch() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool PageDialogCloseWatch::know_atoms() {
    // A failed lookup leaves the atom at none, so the next request tries again.
    if (m_delete_window_atom != XCB_ATOM_NONE) return true;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    m_protocols_atom = atom(x11->connection(), "WM_PROTOCOLS");
    m_delete_window_atom = atom(x11->connection(), "WM_DELETE_WINDOW");
    return m_delete_window_atom != XCB_ATOM_NONE;
}

bool PageDialogCloseWatch::is_close_request(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that another client sent, as a window manager does.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const QWidget* window = m_window.data();
    // A format of 32 is checked before data32 is read.
    if (window == nullptr || client->format != 32 ||
        client->window != static_cast<xcb_window_t>(window->internalWinId())) {
        return false;
    }
    // The atoms are looked up only after the cheaper checks have passed.
    return know_atoms() && client->type == m_protocols_atom &&
           client->data.data32[0] == m_delete_window_atom;
}

bool PageDialogCloseWatch::nativeEventFilter(const QByteArray& event_type, void* message,
                                             qintptr*) {
    if (event_type != "xcb_generic_event_t" || message == nullptr) return false;
    if (!is_close_request(message) || !m_page_dialog_open()) return false;
    // Closed from the event loop, not from inside the toolkit's reading of X events.
    QMetaObject::invokeMethod(
        m_window.data(),
        [window = m_window] {
            // The captured QPointer is null if the window was deleted before the queued call runs.
            if (window) window->close();
        },
        Qt::QueuedConnection);
    // Returning true keeps the toolkit from seeing the request and dropping it.
    return true;
}

}  // namespace pricelookup::ui
