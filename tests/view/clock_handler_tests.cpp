/*
 * These tests check show_time and clock_handler against FakeControls. show_time replaces the whole
 * text of status part 2 with date_time_text of the given value and leaves every other part, the
 * rows, the timer period and the messages as they were. clock_handler writes the current local
 * time there.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "gbk/gbk_text.h"
#include "tests/support/fake_controls.h"
#include "view/clock_handler.h"

namespace pricelookup::view {
namespace {

TEST(ClockHandler, WritesTheGivenTimeIntoPartTwoAndLeavesEverythingElse) {
    test::FakeControls controls;
    controls.append_row("1");
    // This copy holds the state before any tick, so parts 0 and 1, the rows and the timer can be
    // compared once both calls have run.
    const test::FakeControls before = controls;
    show_time(controls, {2024, 3, 5, 0, 0, 0});
    EXPECT_EQ(controls.status_parts[2], gbk::text<"2024年3月5日">);
    // One second more makes the text longer, since the zero hour and minute must now be written;
    // equality shows the old text is not kept.
    show_time(controls, {2024, 3, 5, 0, 0, 1});
    EXPECT_EQ(controls.status_parts[2], gbk::text<"2024年3月5日0时0分1秒">)
        << "the whole text is replaced";
    EXPECT_EQ(controls.status_parts[0], before.status_parts[0]);
    EXPECT_EQ(controls.status_parts[1], before.status_parts[1]);
    EXPECT_EQ(controls.rows, before.rows);
    EXPECT_EQ(controls.timer_period, before.timer_period);
    EXPECT_TRUE(controls.messages.empty());
}

TEST(ClockHandler, ShowsTheCurrentLocalTime) {
    test::FakeControls controls;
    // The fake starts with the start text, so a changed part 2 proves the handler wrote it.
    ASSERT_EQ(controls.status_parts[2], gbk::text<"时间">);
    const auto before = std::chrono::system_clock::now();
    clock_handler(controls);
    const auto after = std::chrono::system_clock::now();
    // A second boundary may pass during the call: either reading is right.
    const std::string shown = controls.status_parts[2];
    // Each reading is formatted with the same helpers the handler uses, so only the instant can
    // differ.
    EXPECT_TRUE(shown == date_time_text(local_time_of(before)) ||
                shown == date_time_text(local_time_of(after)))
        << shown;
}

}  // namespace
}  // namespace pricelookup::view
