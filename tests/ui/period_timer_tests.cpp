/*
 * Checks PeriodTimer's timing rules with real waits. TickLog connects to the ticked signal and
 * stamps each tick with the milliseconds since the log was built. QTest::qWait runs the event loop
 * so ticks can be delivered, while block_thread holds the thread without running it. Each test
 * sets periods through set_period, waits, then compares tick counts and times against bounds that
 * leave slack for scheduling.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <thread>
#include <vector>

#include "ui/period_timer.h"

namespace pricelookup::ui {
namespace {

// Records when each tick arrives, in ms since the test began.
class TickLog {
  public:
    // The clock starts before the connection is made, so every stamp counts from before the test's
    // first set_period call.
    explicit TickLog(PeriodTimer& timer) {
        m_clock.start();
        QObject::connect(&timer, &PeriodTimer::ticked,
                         [this] { m_ticks.push_back(m_clock.elapsed()); });
    }
    const std::vector<qint64>& ticks() const { return m_ticks; }
    qint64 now() const { return m_clock.elapsed(); }

  private:
    QElapsedTimer m_clock;
    std::vector<qint64> m_ticks;
};

// Keeps the thread busy without handling events, as a blocking search does.
void block_thread(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The calls at 0, 300 and 600 ms all set the same period. If each call restarted the countdown,
// the tick would land at 1600. A single tick between 990 and 1400 within the 1300 ms of waiting
// shows that only the first call counted.
TEST(PeriodTimer, SettingTheSamePeriodAgainDoesNotRestartTheCountdown) {
    // Three keystrokes 300 ms apart arm the auto-search: one tick, 1000 ms after the first.
    PeriodTimer timer;
    TickLog log(timer);
    timer.set_period(1000);
    QTest::qWait(300);
    timer.set_period(1000);
    QTest::qWait(300);
    timer.set_period(1000);
    QTest::qWait(700);
    ASSERT_EQ(log.ticks().size(), 1U);
    EXPECT_GE(log.ticks()[0], 990);
    EXPECT_LT(log.ticks()[0], 1400) << "a restarted countdown would have ticked at 1600";
}

// A period of 1000 is set at 0 and changed to 600 at 200, so the tick is due at 800. At 650
// nothing has arrived. By 950 exactly one tick has come, at 790 or later, which is before the old
// 1000 would have fired.
TEST(PeriodTimer, AnotherPeriodRestartsTheCountdown) {
    PeriodTimer timer;
    TickLog log(timer);
    timer.set_period(1000);
    QTest::qWait(200);
    timer.set_period(600);  // next tick 600 ms from here: at 800, before the old 1000
    QTest::qWait(450);
    EXPECT_TRUE(log.ticks().empty());
    QTest::qWait(300);
    ASSERT_EQ(log.ticks().size(), 1U) << "a countdown that was not restarted would tick at 1000";
    EXPECT_GE(log.ticks()[0], 790);
    EXPECT_EQ(timer.period(), 600);
}

TEST(PeriodTimer, ZeroOrANegativePeriodStopsIt) {
    for (const std::int32_t stop : {0, -5}) {
        PeriodTimer timer;
        TickLog log(timer);
        timer.set_period(100);
        timer.set_period(stop);
        EXPECT_EQ(timer.period(), 0) << stop;
        EXPECT_FALSE(timer.is_running()) << stop;
        QTest::qWait(250);
        EXPECT_TRUE(log.ticks().empty()) << stop;
    }
}

// A 50 ms tick comes due during the 200 ms block. set_period(0) runs before the event loop can
// deliver it, and the wait that follows shows that the stale tick never arrives.
TEST(PeriodTimer, StoppingDropsATickThatCameDueWhileTheThreadWasBusy) {
    PeriodTimer timer;
    TickLog log(timer);
    timer.set_period(50);
    block_thread(200);
    timer.set_period(0);
    QTest::qWait(150);
    EXPECT_TRUE(log.ticks().empty());
}

// With a 300 ms period blocked for 1000 ms, three periods pass, yet after 100 ms of event handling
// only one tick has arrived. A second tick follows within the next 350 ms.
TEST(PeriodTimer, TicksMissedWhileTheThreadWasBlockedArriveAsOne) {
    PeriodTimer timer;
    TickLog log(timer);
    timer.set_period(300);
    block_thread(1000);
    QTest::qWait(100);
    EXPECT_EQ(log.ticks().size(), 1U) << "three periods elapsed, one tick";
    QTest::qWait(350);
    EXPECT_EQ(log.ticks().size(), 2U) << "and then it goes on with its period";
}

TEST(PeriodTimer, StartsStoppedAndNeverTicksWithoutAPeriod) {
    PeriodTimer timer;
    TickLog log(timer);
    EXPECT_EQ(timer.period(), 0);
    timer.set_period(0);
    QTest::qWait(50);
    EXPECT_FALSE(timer.is_running());
    EXPECT_TRUE(log.ticks().empty());
}

}  // namespace
}  // namespace pricelookup::ui
