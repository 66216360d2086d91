#pragma once

// Tells screen readers what status part 0 says now, without being asked: the way a
// live status region is announced. Screen readers speak a name change only for the
// object that has the focus, which the status bar never has; what they do speak at
// once is a notification being shown. So this is an empty notification object inside
// the status bar that is shown anew, named with the message, for each announcement.
// A screen reader reads that name from the program when it gets to the event, and the
// program answers only from its event loop: while a search blocks the window, it could
// not read the progress message, only the count written after it. So the texts written
// while the program is busy go out as one announcement of the last of them, once the
// event loop is back: a search is announced by its result, not by each row's count.

#include <QString>
#include <QWidget>

namespace pricelookup::ui {

class StatusAnnouncer : public QWidget {
    Q_OBJECT

  public:
    explicit StatusAnnouncer(QWidget* parent = nullptr);

    // Takes the part's new text; the last text taken is announced once the event loop
    // runs again, also when it equals the one announced before (a new search's result).
    //   follow("请稍后..."), follow("...1条结果"), follow("...2条结果")
    //   -> "...2条结果" announced once, when the event loop runs again
    void follow(const QString& text);

    // The text last announced, and how many announcements went out.
    //   "" and 0 before the first follow()
    const QString& announced() const { return m_announced; }
    int announcements() const { return m_announcements; }

  private:
    void announce_pending();

    QString m_pending;
    QString m_announced;
    bool m_pending_announcement = false;
    int m_announcements = 0;
};

}  // namespace pricelookup::ui
