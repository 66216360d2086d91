#include "ui/web_pane_preload.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>

#include "ui/preview_pane.h"
#include "ui/web_pane_library.h"

namespace pricelookup::ui {

WebPanePreload::WebPanePreload(QAbstractItemView& list, PreviewPane& pane, QObject* parent)
    : QObject(parent), m_list(&list), m_pane(&pane) {
    list.viewport()->installEventFilter(this);
}

bool WebPanePreload::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || m_scheduled || m_list == nullptr ||
        watched != m_list->viewport() || m_list->model() == nullptr ||
        m_list->model()->rowCount() == 0) {
        return false;
    }
    // After this paint has reached the screen: the next turn of the event loop.
    m_scheduled = true;
    m_list->viewport()->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { load_step(0); });
    return false;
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
