#include "ui/web_pane_preload.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "ui/preview_pane.h"
#include "ui/web_pane_library.h"

namespace pricelookup::ui {
namespace {

constexpr std::chrono::milliseconds disk_wait_poll{20};

}  // namespace

WebPanePreload::WebPanePreload(QAbstractItemView& list, PreviewPane& pane, QObject* parent)
    : QObject(parent), m_list(&list), m_pane(&pane) {
    list.viewport()->installEventFilter(this);
}

bool WebPanePreload::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || m_list == nullptr || watched != m_list->viewport()) {
        return false;
    }
    // After this paint has reached the screen: the next turn of the event loop.
    if (!m_reader) {
        m_reader = std::make_unique<FileReadAhead>();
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
        m_reader->close();
        m_walked = true;
        m_load_order = m_walk->load_order();
        load_when_ready();
        return;
    }
    // One file a turn: reading what it needs may wait for the disk. The reader reads the
    // file itself on its thread.
    QElapsedTimer clock;
    clock.start();
    m_reader->add(m_walk->step());
    m_longest_read_ahead =
        std::max(m_longest_read_ahead, std::chrono::microseconds(clock.nsecsElapsed() / 1000));
    QTimer::singleShot(0, this, [this] { read_ahead(); });
}

std::size_t WebPanePreload::files_read_ahead() const {
    return m_reader ? m_reader->files_read() : 0;
}

void WebPanePreload::load_when_ready() {
    if (!m_rows_drawn || !m_walked || m_loading) return;
    // Loading before the files are in memory would wait for the disk on this thread; a
    // disk that takes longer than that is waited for no longer.
    if (!m_reader->finished()) {
        if (!m_waiting_for_reader.isValid()) m_waiting_for_reader.start();
        if (m_waiting_for_reader.elapsed() < longest_wait_for_disk.count()) {
            QTimer::singleShot(disk_wait_poll, this, [this] { load_when_ready(); });
            return;
        }
    }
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
