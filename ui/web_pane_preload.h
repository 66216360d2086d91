#pragma once

// Loads the preview pane's web view library in idle time, before the user can click a
// row: once the result list has drawn its first rows, from the event loop right after
// that paint, on the GUI thread, its large parts one per turn of the event loop (see
// web_pane_library_parts). The rows are on the screen by then, and the user has not yet
// had the time to click one; a click that still comes first loads the rest itself.

#include <QObject>
#include <QPointer>
#include <cstddef>

class QAbstractItemView;

namespace pricelookup::ui {

class PreviewPane;

class WebPanePreload : public QObject {
    Q_OBJECT

  public:
    // Watches `list` until it has drawn rows, then has `pane` load its library once.
    //   new WebPanePreload(*result_list, *preview_pane, window);
    WebPanePreload(QAbstractItemView& list, PreviewPane& pane, QObject* parent = nullptr);

    // Whether the library has been asked for (loaded or not).
    bool done() const { return m_done; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load_step(std::size_t part);

    QPointer<QAbstractItemView> m_list;
    QPointer<PreviewPane> m_pane;
    bool m_scheduled = false;
    bool m_done = false;
};

}  // namespace pricelookup::ui
