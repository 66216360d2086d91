/*
 * Tests the event table and EventDispatcher: that the table binds each listed event exactly once,
 * and that each bound handler acts on fake controls, shell, search state and page source.
 * DispatchTest hands the dispatcher a table of its own to show what happens around a handler.
 * Out-of-memory and other exceptions become one fatal error reported through the shell, and ending
 * the program normally is not one. Unbound events do nothing. Every handler is skipped while the
 * lifecycle gate is raised.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/event_table.h"
#include "gbk/gbk_text.h"
#include "lifecycle/event_gate.h"
#include "search/search_state.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_page_source.h"
#include "tests/support/fake_shell.h"

namespace pricelookup::app {
namespace {

using test::FakeControls;
using test::FakePageSource;
using test::FakeShell;

// Search addresses are this prefix plus the keyword and "&page=N", as the cases below expect:
// keyword tv on page 5 gives the prefix followed by "tv&page=5".
constexpr std::string_view prefix = "http://cat.test/index.php?c=SearchList&keyword=";

// Listed by hand; the binding test compares the table against this list, so a new Event must be
// added here as well.
constexpr Event all_events[] = {
    Event::window_created,      Event::window_can_be_closed,
    Event::window_size_changed, Event::search_button_clicked,
    Event::keyword_changed,     Event::auto_search_tick,
    Event::clock_tick,          Event::previous_page_selected,
    Event::next_page_selected,  Event::first_page_selected,
    Event::refresh_selected,    Event::result_list_clicked,
};

class EventTableTest : public ::testing::Test {
  protected:
    FakeControls controls;
    FakeShell shell;
    search::SearchState search_state;
    FakePageSource pages;
    lifecycle::EventGate gate;
    // Declared last because members are initialised in declaration order and the dispatcher is
    // given all the fakes above.
    EventDispatcher dispatcher{{controls, shell, search_state, pages, prefix}, gate};
};

TEST_F(EventTableTest, BindsEveryEventToExactlyOneHandler) {
    std::map<Event, int> bindings;
    for (const EventBinding& binding : event_table()) {
        ++bindings[binding.event];
        EXPECT_NE(binding.handler, nullptr);
    }
    for (const Event event : all_events) {
        EXPECT_EQ(bindings[event], 1) << "event " << static_cast<int>(event);
    }
    // The per-event loop misses table entries for events absent from all_events; this size check
    // catches them.
    EXPECT_EQ(bindings.size(), std::size(all_events));
}

TEST_F(EventTableTest, CreatedPutsTheFocusIntoTheKeywordBox) {
    dispatcher.raise(Event::window_created);
    EXPECT_TRUE(controls.keyword_box_focused);
}

TEST_F(EventTableTest, CanBeClosedEndsTheProgramWithZero) {
    dispatcher.raise(Event::window_can_be_closed);
    EXPECT_EQ(shell.ended_with, 0);
}

TEST_F(EventTableTest, RefreshStartsTheProgramFileAgainAndDestroysTheWindow) {
    shell.directory = gbk::text<"/opt/价格 查询">;
    dispatcher.raise(Event::refresh_selected);
    ASSERT_EQ(shell.started.size(), 1U);
    EXPECT_EQ(shell.started[0], gbk::text<"/opt/价格 查询/pricelookup">);
    EXPECT_EQ(shell.destroy_requests, 1);
    EXPECT_FALSE(shell.ended_with.has_value()) << "the event loop ends it, once the window is gone";
}

TEST_F(EventTableTest, SizeChangedChangesNothing) {
    // A copy taken before the event, so each field can be compared against its earlier value
    // afterwards.
    const FakeControls before = controls;
    dispatcher.raise(Event::window_size_changed);
    EXPECT_EQ(controls.status_parts, before.status_parts);
    EXPECT_EQ(controls.rows, before.rows);
    EXPECT_EQ(controls.messages, before.messages);
    EXPECT_FALSE(shell.ended_with.has_value());
}

TEST_F(EventTableTest, TheClockTickWritesTheTimeIntoStatusPartTwoOnly) {
    dispatcher.raise(Event::clock_tick);
    // Parts 0 and 1 keep their starting texts; part 2 loses its placeholder and gains the text the
    // time format writes.
    EXPECT_EQ(controls.status_parts[0], gbk::text<"启动成功,请输入搜索电器名称!">);
    EXPECT_EQ(controls.status_parts[1], gbk::text<"空页">);
    EXPECT_NE(controls.status_parts[2], gbk::text<"时间">);
    EXPECT_NE(controls.status_parts[2].find(gbk::text<"年">), std::string::npos)
        << controls.status_parts[2];
}

TEST_F(EventTableTest, AClickInTheResultListActivatesTheSelectedRow) {
    controls.append_row("1");
    controls.set_cell_text(0, 1, "name");
    controls.set_cell_text(0, 6, "http://img/1.jpg");
    // Column 1 holds the name that goes to the clipboard and column 6 the address that is shown,
    // as the checks below expect.
    controls.selected = 0;
    dispatcher.raise(Event::result_list_clicked);
    EXPECT_EQ(controls.addresses_shown, std::vector<std::string>{"http://img/1.jpg"});
    EXPECT_EQ(controls.clipboard, "name");
    EXPECT_EQ(controls.messages.size(), 1U);
}

TEST_F(EventTableTest, TheSearchEventsReachTheirHandlersWithTheProgramsSearchState) {
    struct Case {
        Event event;
        std::int32_t page_before;
        std::int32_t auto_search_period_before;  // 0: stopped
        std::vector<std::string> addresses;      // asked of the page source
        std::int32_t page_after;
        std::int32_t auto_search_period_after;
        bool previous_item_hidden_after;
    };
    const std::string page1 = std::string(prefix) + "tv&page=1";
    const std::string page3 = std::string(prefix) + "tv&page=3";
    const std::string page5 = std::string(prefix) + "tv&page=5";
    // The timer runs before every event that must leave it or stop it, and is stopped
    // before the keyword change, which must start it.
    const Case cases[] = {
        {Event::search_button_clicked, 4, 1000, {page1}, 1, 1000, false},
        {Event::keyword_changed, 4, 0, {}, 4, 1000, false},
        {Event::auto_search_tick, 4, 1000, {page1}, 1, 0, false},
        {Event::next_page_selected, 4, 1000, {page5}, 5, 1000, false},
        {Event::previous_page_selected, 4, 1000, {page3}, 3, 1000, false},
        {Event::first_page_selected, 4, 1000, {page1}, 1, 1000, true},
    };
    // Each case gets fresh fakes and its own dispatcher, so no state carries over between events;
    // only the lowered gate is shared. Traced: next_page_selected from page 4 fetches page 5 and
    // leaves the timer at 1000, while auto_search_tick fetches page 1 and stops the timer at 0.
    for (const Case& c : cases) {
        FakeControls window;
        FakeShell program;
        search::SearchState state;
        FakePageSource source;
        EventDispatcher events({window, program, state, source, prefix}, gate);
        window.keyword = "tv";
        window.set_period(controls::Timer::auto_search, c.auto_search_period_before);
        state.page_number = c.page_before;
        events.raise(c.event);
        const auto event = static_cast<int>(c.event);
        EXPECT_EQ(source.addresses, c.addresses) << "event " << event;
        EXPECT_EQ(state.page_number, c.page_after) << "event " << event;
        EXPECT_EQ(window.timer_period[static_cast<std::size_t>(controls::Timer::auto_search)],
                  c.auto_search_period_after)
            << "event " << event;
        EXPECT_EQ(window.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)],
                  c.previous_item_hidden_after)
            << "event " << event;
    }
}

TEST_F(EventTableTest, NoHandlerRunsWhileTheGateIsRaised) {
    gate.raise();
    // Every event is raised with the gate up; the checks below cover each kind of effect a handler
    // could have left.
    for (const Event event : all_events) dispatcher.raise(event);
    EXPECT_TRUE(pages.addresses.empty());
    EXPECT_EQ(search_state.page_number, 0);
    EXPECT_EQ(controls.timer_period[static_cast<std::size_t>(controls::Timer::auto_search)], 0);
    EXPECT_FALSE(controls.keyword_box_focused);
    EXPECT_FALSE(shell.ended_with.has_value());
    EXPECT_TRUE(shell.started.empty());
    EXPECT_EQ(controls.status_parts[2], gbk::text<"时间">);
    EXPECT_TRUE(controls.addresses_shown.empty());
    EXPECT_TRUE(controls.messages.empty());
}

// A dispatcher over a table of the test's own, for what it does around a handler.
class DispatchTest : public ::testing::Test {
  protected:
    FakeControls controls;
    FakeShell shell;
    search::SearchState search_state;
    FakePageSource pages;
    lifecycle::EventGate gate;
};

TEST_F(DispatchTest, AHandlerThatRunsOutOfMemoryEndsTheProgramWithTheSizeItAskedFor) {
    static constexpr EventBinding table[] = {
        {Event::clock_tick,
         [](HandlerContext&) {
             // More than any machine has: operator new fails and says how much was asked.
             // The block is kept where the compiler must assume it is used.
             static volatile std::size_t huge = std::size_t{1} << 60;
             static char* volatile kept = nullptr;
             // The request is 1 << 60 = 1152921504606846976 bytes, the number the expected message
             // carries.
             kept = new char[huge];
             delete[] kept;
         }},
    };
    EventDispatcher dispatcher({controls, shell, search_state, pages, prefix}, gate, table);
    dispatcher.raise(Event::clock_tick);
    // One fatal error with code 0 and the requested size in its text; the exception does not leave
    // raise.
    ASSERT_EQ(shell.fatal_errors.size(), 1U);
    EXPECT_EQ(shell.fatal_errors[0].first, 0);
    EXPECT_EQ(shell.fatal_errors[0].second, gbk::text<"分配 1152921504606846976 字节内存失败!">);
}

// What the standard library throws for a string longer than it can hold.
void overlong_string() {
    // Asking for one more than max_size() makes reserve throw std::length_error.
    std::string().reserve(std::string().max_size() + 1);
}
std::string length_error_text() {
    try {
        overlong_string();
    } catch (const std::length_error& error) {
        // Taking the text from the library itself keeps the expected message right whatever
        // wording the library uses.
        return error.what();
    }
    return "no length_error";
}

TEST_F(DispatchTest, AnyOtherExceptionFromAHandlerIsAFatalErrorWithItsText) {
    struct Case {
        const char* name;
        Handler handler;
        std::string message;
    };
    const Case cases[] = {
        {"length_error", [](HandlerContext&) { overlong_string(); }, length_error_text()},
        {"runtime_error",
         [](HandlerContext&) {
             throw std::runtime_error("iconv cannot convert between GBK and UTF-8");
         },
         "iconv cannot convert between GBK and UTF-8"},
        {"not_a_std_exception", [](HandlerContext&) { throw 42; }, ""},
    };
    // Each case gets its own shell, so fatal_errors and ended_with start empty. A thrown int has
    // no what(), so its expected message is empty.
    for (const Case& c : cases) {
        FakeShell case_shell;
        const EventBinding table[] = {{Event::search_button_clicked, c.handler}};
        EventDispatcher dispatcher({controls, case_shell, search_state, pages, prefix}, gate,
                                   table);
        EXPECT_NO_THROW(dispatcher.raise(Event::search_button_clicked)) << c.name;
        ASSERT_EQ(case_shell.fatal_errors.size(), 1U) << c.name;
        EXPECT_EQ(case_shell.fatal_errors[0].first, 0) << c.name;
        EXPECT_EQ(case_shell.fatal_errors[0].second, c.message) << c.name;
        // After reporting the error, the dispatcher ends the program with lifecycle::exit_fatal.
        EXPECT_EQ(case_shell.ended_with, lifecycle::exit_fatal) << c.name;
    }
}

TEST_F(DispatchTest, AHandlerThatEndsTheProgramIsNotAFatalError) {
    static constexpr EventBinding table[] = {
        {Event::window_can_be_closed, [](HandlerContext& c) { c.shell.end_program(0); }},
    };
    EventDispatcher dispatcher({controls, shell, search_state, pages, prefix}, gate, table);
    // Unlike the exceptions above, a handler that ends the program itself lets raise return
    // without a fatal error, and the shell keeps the handler's code of 0.
    EXPECT_NO_THROW(dispatcher.raise(Event::window_can_be_closed));
    EXPECT_TRUE(shell.fatal_errors.empty());
    EXPECT_EQ(shell.ended_with, 0);
}

TEST_F(DispatchTest, AnEventWithoutBindingCallsNothing) {
    static constexpr EventBinding table[] = {
        {Event::clock_tick, [](HandlerContext& c) { c.controls.set_part_text(2, "tick"); }},
    };
    EventDispatcher dispatcher({controls, shell, search_state, pages, prefix}, gate, table);
    // search_button_clicked has no binding in this table, so raise calls nothing and part 2 keeps
    // its starting text.
    dispatcher.raise(Event::search_button_clicked);
    EXPECT_EQ(controls.status_parts[2], gbk::text<"时间">);
    dispatcher.raise(Event::clock_tick);
    EXPECT_EQ(controls.status_parts[2], "tick");
}

}  // namespace
}  // namespace pricelookup::app
