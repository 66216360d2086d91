#pragma once

// Waiting in a real event loop, as QApplication::exec and a message box's loop run it.
// The web engine's browser side runs on the GUI thread and posts its steps as events:
// QTest::qWaitFor and QTest::qWait handle the pending events once and then sleep for
// up to 10 ms, over and over, so every step of a navigation waits, and a test that
// waits that way measures its own waiting. These block in the event loop instead and
// wake for each event as it comes.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace pricelookup::test {

// Runs the event loop until `done` holds, at most `timeout`; gives whether it held.
// `done` is checked before the loop starts and every few milliseconds in it.
//   wait_until([&] { return view->url() == expected; }, 15s)
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(timeout);
    loop.exec();
    return done();
}

// Runs the event loop for `duration`, whatever happens meanwhile.
//   run_event_loop_for(300ms)
inline void run_event_loop_for(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace pricelookup::test
