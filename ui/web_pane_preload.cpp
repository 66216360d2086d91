#include "ui/web_pane_preload.h"

#include <QAbstractItemView>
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
        m_files = web_pane_library_files();
        QTimer::singleShot(0, this, [this] { read_ahead(0); });
    }
    if (m_list->model() != nullptr && m_list->model()->rowCount() > 0) {
        m_rows_drawn = true;
        m_list->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { load_when_ready(); });
    }
    return false;
}

void WebPanePreload::read_ahead(std::size_t index) {
    if (index >= m_files.size()) {
        m_read_ahead_done = true;
        load_when_ready();
        return;
    }
    // One file a turn: the kernel reads in the background, but even asking for the
    // engine's 150 MB walks its pages in the page cache for a moment.
    QElapsedTimer clock;
    clock.start();
    if (read_file_ahead(m_files[index])) ++m_read_ahead;
    m_longest_read_ahead =
        std::max(m_longest_read_ahead, std::chrono::microseconds(clock.nsecsElapsed() / 1000));
    QTimer::singleShot(0, this, [this, index] { read_ahead(index + 1); });
}

void WebPanePreload::load_when_ready() {
    if (!m_rows_drawn || !m_read_ahead_done || m_loading) return;
    m_loading = true;
    load_step(0);
}

void WebPanePreload::load_step(std::size_t part) {
    // The library's large parts one at a time, each in a turn of its own, so that a key,
    // a paint or the clock waits for one part at most; then the library itself.
    if (part < web_pane_library_parts().size()) {
        load_web_pane_library_part(part);
        QTimer::singleShot(0, this, [this, part] { load_step(part + 1); });
        return;
    }
    m_done = true;
    if (m_pane != nullptr) m_pane->prepare_web_engine();
}

}  // namespace pricelookup::ui
