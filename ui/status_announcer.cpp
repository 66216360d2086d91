#include "ui/status_announcer.h"

#include <QTimer>

namespace pricelookup::ui {

StatusAnnouncer::StatusAnnouncer(QWidget* parent) : QWidget(parent) {
    // Nothing to see or click: it exists for screen readers only.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void StatusAnnouncer::follow(const QString& text) {
    m_pending = text;
    if (m_pending_announcement) return;
    m_pending_announcement = true;
    QTimer::singleShot(0, this, &StatusAnnouncer::announce_pending);
}

void StatusAnnouncer::announce_pending() {
    m_pending_announcement = false;
    m_announced = m_pending;
    ++m_announcements;
    setAccessibleName(m_announced);
    // Shown anew, it is a new notification: screen readers speak its name.
    hide();
    show();
}

}  // namespace pricelookup::ui
