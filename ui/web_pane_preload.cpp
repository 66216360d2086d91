#include "ui/web_pane_preload.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>

#include "ui/preview_pane.h"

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
    QTimer::singleShot(0, this, [this] {
        m_done = true;
        if (m_pane != nullptr) m_pane->prepare_web_engine();
    });
    return false;
}

}  // namespace pricelookup::ui
