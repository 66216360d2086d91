#include "ui/web_pane_preload.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "ui/file_read_ahead.h"
#include "ui/preview_pane.h"
#include "ui/web_pane_library.h"

namespace pricelookup::ui {

WebPanePreload::WebPanePreload(QAbstractItemView& list, PreviewPane& pane, QObject* parent)
    : QObject(parent), m_list(&list), m_pane(&pane) {
    list.viewport()->installEventFilter(this);
}

bool WebPanePreload::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || m_list == nullptr || watched != m_list->viewport()) {
        return false;
    }
    // After this paint has reached the screen: the next turn of the event loop.
    if (!m_reading_ahead) {
        m_reading_ahead = true;
        m_walk.emplace(web_pane_library_file(QCoreApplication::applicationDirPath()).toStdString(),
                       web_pane_library_folders(), library_loaded);
        QTimer::singleShot(0, this, [this] { read_ahead(); });
    }
    if (m_list->model() != nullptr && m_list->model()->rowCount() > 0) {
        m_rows_drawn = true;
        m_list->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { load_when_ready(); });
    }
    return false;
}

void WebPanePreload::read_ahead() {
    if (m_walk->done()) {
        m_read_ahead_done = true;
        m_load_order = m_walk->load_order();
        load_when_ready();
        return;
    }
    // One file a turn: reading what it needs may wait for the disk, and the kernel
    // reads the rest in the background, but even asking for the engine's 150 MB walks
    // its pages in the page cache for a moment.
    QElapsedTimer clock;
    clock.start();
    if (read_file_ahead(m_walk->step())) ++m_read_ahead;
    m_longest_read_ahead =
        std::max(m_longest_read_ahead, std::chrono::microseconds(clock.nsecsElapsed() / 1000));
    QTimer::singleShot(0, this, [this] { read_ahead(); });
}

void WebPanePreload::load_when_ready() {
    if (!m_rows_drawn || !m_read_ahead_done || m_loading) return;
    m_loading = true;
    load_step(0);
}

void WebPanePreload::load_step(std::size_t index) {
    // What the library needs one library at a time, each in a turn of its own; then the
    // library itself.
    if (index < m_load_order.size()) {
        load_ahead_of_web_pane_library(m_load_order[index]);
        QTimer::singleShot(0, this, [this, index] { load_step(index + 1); });
        return;
    }
    m_done = true;
    if (m_pane != nullptr) m_pane->prepare_web_engine();
}

}  // namespace pricelookup::ui
