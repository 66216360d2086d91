/*
 * Installs an application-wide event filter for the object's lifetime, so it sees each key press
 * before its target does. A plain Esc aimed at the pane or any widget inside it closes the window,
 * and the filter consumes the event.
 */
#include "ui/pane_escape_watch.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace pricelookup::ui {

PaneEscapeWatch::PaneEscapeWatch(QWidget& pane, QWidget& window)
    : m_pane(&pane), m_window(&window) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
}

PaneEscapeWatch::~PaneEscapeWatch() {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool PaneEscapeWatch::eventFilter(QObject* watched, QEvent* event) {
    // The QPointers turn null when their widget is destroyed, so a watch that outlives either one
    // lets every event through.
    if (event->type() != QEvent::KeyPress || m_pane == nullptr || m_window == nullptr) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Shift, Ctrl and Alt are kept, so other modifier bits such as Meta do not stop Esc from
    // counting as plain.
    const auto modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() != Qt::Key_Escape || modifiers != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || (widget != m_pane && !m_pane->isAncestorOf(widget))) return false;
    m_window->close();
    return true;
}

}  // namespace pricelookup::ui
