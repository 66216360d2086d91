#pragma once

// Readies the preview pane's web view library in idle time, before the user can click a
// row, on the GUI thread, one step per turn of the event loop. Once the window has been
// drawn, it walks from the library's file through every library it needs that the
// program has not loaded (see library_needs.h), a file a turn, and has each read into
// the page cache on a thread of its own (see file_read_ahead.h): by the time of the
// first search the loading finds its files in memory instead of waiting for the disk,
// as it would on the first start after boot. Once the result list has drawn its first
// rows and the files are read (or the disk has had longest_wait_for_disk), it loads
// those libraries one a turn, each after those it needs, so that a key, a paint or the
// clock waits for one library at most; then the library itself. The rows are on the screen by then,
// and the user has not yet had the time to click one; a click that still comes first loads the rest
// itself.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_read_ahead.h"
#include "ui/library_needs.h"

class QAbstractItemView;

namespace pricelookup::ui {

class PreviewPane;

class WebPanePreload : public QObject {
    Q_OBJECT

  public:
    // Watches `list`: reads the library ahead once it is drawn, and has `pane` load the
    // library once it has drawn rows.
    //   new WebPanePreload(*result_list, *preview_pane, window);
    WebPanePreload(QAbstractItemView& list, PreviewPane& pane, QObject* parent = nullptr);

    // How long the loading waits for the files to be read before it goes ahead anyway.
    static constexpr std::chrono::seconds longest_wait_for_disk{5};

    // Whether the library has been asked for (loaded or not).
    bool done() const { return m_done; }
    // How many files the walk found: the library's and those of what it needs.
    //   after done(): about 45 where the library and Qt's web engine are installed
    std::size_t files_found() const { return m_walk ? m_walk->files().size() : 0; }
    // How many of those have been read into the page cache so far.
    std::size_t files_read_ahead() const;
    // The longest turn of the event loop that finding a file to read ahead took.
    //   after done(): about a millisecond with a warm page cache
    std::chrono::microseconds longest_read_ahead() const { return m_longest_read_ahead; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void read_ahead();
    void load_step(std::size_t index);
    // Loads once the rows are drawn and the files have been read ahead, whichever is last.
    void load_when_ready();

    QPointer<QAbstractItemView> m_list;
    QPointer<PreviewPane> m_pane;
    std::optional<LibraryWalk> m_walk;
    std::vector<std::string> m_load_order;
    std::unique_ptr<FileReadAhead> m_reader;
    QElapsedTimer m_waiting_for_reader;
    std::chrono::microseconds m_longest_read_ahead{0};
    bool m_walked = false;
    bool m_rows_drawn = false;
    bool m_loading = false;
    bool m_done = false;
};

}  // namespace pricelookup::ui
