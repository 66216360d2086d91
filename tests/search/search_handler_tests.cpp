// The search command, the result page load, paging and auto-search against the
// in-memory window and pages handed out from memory.

#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gbk/gbk_text.h"
#include "listing/listing_parser.h"
#include "search/paging.h"
#include "search/query_address.h"
#include "search/result_page_load.h"
#include "search/search_command.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/fake_controls.h"
#include "tests/support/fake_page_source.h"
#include "tests/support/listing_pages.h"
#include "tests/support/status_texts.h"

namespace pricelookup::search {
namespace {

using test::count_message;
using test::FakeControls;
using test::FakePageSource;

constexpr std::string_view searching = gbk::text<"请稍后，正在搜索相关数据... ...">;
constexpr std::string_view nothing_found = gbk::text<"没搜到资源！是否已连网?">;

// Builds every field of entry i from its index alone, so that row_of can predict the exact row a
// load shows for it. For example, tag "item" and i = 3 give name "item #3", spec "spec 3", price
// "1003" and date "2008-05-13". The day is 10 + i % 20, which stays between 10 and 29, so i = 25
// gives day 15.
test::Entry numbered_entry(std::string_view tag, int i) {
    test::Entry entry;
    entry.name = std::string(tag) + " #" + std::to_string(i);
    entry.spec = "spec " + std::to_string(i);
    entry.price_label = gbk::text<"参考价：">;
    entry.price = std::to_string(1000 + i);
    entry.date = "2008-05-" + std::to_string(10 + i % 20);
    entry.picture = "http://img.test/" + std::to_string(i) + ".jpg";
    return entry;
}

// A page of `entries` entries named "<tag> #1" to "<tag> #n", among filler markup.
std::string page_of(int entries, std::string_view tag = "item") {
    // Filler before the first entry, so the parser has to skip markup that carries no entry.
    std::string page = gbk::text<"<html><body><div class=\"nav\">导航</div>\n">;
    // Entries are numbered from 1, the same numbering the load writes into the first cell of each
    // row.
    for (int i = 1; i <= entries; ++i) page += test::entry_markup(numbered_entry(tag, i));
    return page + "</body></html>";
}

// The row the window should hold for entry i: the number as text, then the entry's six fields in
// the order the load fills the cells. LoadLeavesTheCellOfAnEmptyGroupEmpty spells out that order.
FakeControls::Row row_of(std::string_view tag, int i) {
    const test::Entry e = numbered_entry(tag, i);
    return {std::to_string(i), e.name, e.spec, e.price_label, e.price, e.date, e.picture};
}

// Holds one fake window, one search state and one page source. Each SearchContext refers to them,
// so the tests can read what a handler did to them afterwards.
class SearchHandlers : public ::testing::Test {
  protected:
    // A new context over the fixture's members on each call. After a call such as
    // search_command(context()), the tests check state and controls directly, so the handlers must
    // act on these members.
    SearchContext context() { return {controls, state, pages, prefix}; }
    // The address the handlers are expected to build: prefix, then the keyword as typed, then
    // "&page=", then the number. For example, address("tv", "2") is prefix + "tv&page=2". No
    // escaping is applied: the keyword tests pass "&", "#" and spaces through as they are.
    std::string address(std::string_view keyword, std::string_view page) const {
        return prefix + std::string(keyword) + "&page=" + std::string(page);
    }
    // Reads or sets the auto-search timer's period through the enum-indexed array of the fake
    // window. A period of 0 means the countdown is stopped.
    std::int32_t& auto_search_period() {
        return controls.timer_period[static_cast<std::size_t>(controls::Timer::auto_search)];
    }
    // Whether the previous-page menu item is hidden, taken from the fake window's enum-indexed
    // array.
    bool& previous_hidden() {
        return controls.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)];
    }

    FakeControls controls;
    SearchState state;
    FakePageSource pages;
    // Every expected address starts with this prefix. Handlers get it through the context, and
    // address() rebuilds it for the checks.
    const std::string prefix = query_prefix("cat.test");
};

// --- result page load ------------------------------------------------------------

TEST_F(SearchHandlers, LoadGivesOneNumberedRowPerEntryAndTheTotalAfterEveryRow) {
    // Each round uses a fresh window, but the source is shared; its page "p" is replaced before
    // every load.
    for (const int entries : {1, 3, 20}) {
        FakeControls window;
        pages.pages["p"] = page_of(entries);
        load_result_page(window, pages, "p");
        ASSERT_EQ(window.rows.size(), static_cast<std::size_t>(entries));
        for (int i = 1; i <= entries; ++i) {
            EXPECT_EQ(window.rows[static_cast<std::size_t>(i - 1)], row_of("item", i)) << i;
        }
        // Exactly one count message per row, written after that row, each with the total.
        ASSERT_EQ(window.part_writes.size(), static_cast<std::size_t>(entries));
        // rows_then is the row count at the moment of the write. Write w coming at w + 1 rows
        // means it followed row w + 1. Each write already carries the final total, not a running
        // count, so the load knows the entry count before it adds rows.
        for (std::size_t w = 0; w < window.part_writes.size(); ++w) {
            EXPECT_EQ(window.part_writes[w].part, 0);
            EXPECT_EQ(window.part_writes[w].text, count_message(entries));
            EXPECT_EQ(window.part_writes[w].rows_then, w + 1);
        }
        // Comparing with a default FakeControls shows that the load never writes status part 1,
        // the page label.
        EXPECT_EQ(window.status_parts[1], FakeControls().status_parts[1])
            << "part 1 is not the load's";
    }
}

TEST_F(SearchHandlers, LoadOfAPageWithoutEntriesOrWithoutAPageSaysNothingWasFound) {
    // A page with a body but no entry markup.
    pages.pages["no entries"] = gbk::text<"<html><body>没有找到</body></html>">;
    // One entry's page cut to its first 150 characters. The test expects this to give no row.
    pages.pages["half an entry"] = page_of(1).substr(0, 150);
    // "unknown" has no page in the source, and "" is the empty address. All four cases must end
    // with the no-result text, written exactly once.
    for (const std::string address : {"no entries", "half an entry", "unknown", ""}) {
        FakeControls window;
        // A row added before the load. The load does not clear the list, so this row must still be
        // the only one afterwards.
        window.append_row("left by the caller");
        load_result_page(window, pages, address);
        EXPECT_EQ(window.rows.size(), 1U) << address << ": the list stays as it was";
        EXPECT_EQ(window.status_parts[0], nothing_found) << address;
        EXPECT_EQ(window.part_writes.size(), 1U) << address;
        EXPECT_EQ(window.status_parts[1], FakeControls().status_parts[1]) << address;
    }
}

TEST_F(SearchHandlers, LoadLeavesTheCellOfAnEmptyGroupEmpty) {
    test::Entry entry = numbered_entry("x", 1);
    // An empty price label leaves that capture group empty.
    entry.price_label.clear();
    pages.pages["p"] = test::entry_markup(entry);
    load_result_page(controls, pages, "p");
    ASSERT_EQ(controls.rows.size(), 1U);
    // The empty group becomes an empty fourth cell. The other cells keep their usual values.
    const FakeControls::Row expected{"1",         entry.name, entry.spec,   "",
                                     entry.price, entry.date, entry.picture};
    EXPECT_EQ(controls.rows[0], expected);
}

TEST_F(SearchHandlers, ARowTheListRefusesTakesNoCellsAndTheLoopGoesOn) {
    // The fake window refuses to append more than two rows, so entries 3 and 4 of the page are
    // refused.
    controls.row_limit = 2;
    pages.pages["p"] = page_of(4);
    load_result_page(controls, pages, "p");
    ASSERT_EQ(controls.rows.size(), 2U);
    EXPECT_EQ(controls.rows[1], row_of("item", 2));
    // Every write still shows 4. The total counts entries found on the page, not rows the list
    // accepted, and a refused row still gets its count write.
    ASSERT_EQ(controls.part_writes.size(), 4U) << "the count message still follows each entry";
    for (const auto& write : controls.part_writes) EXPECT_EQ(write.text, count_message(4));
}

// What a search shows after the regex engine gave up on its page: the entries found
// before, numbered and counted as usual, or the no-result text when there were none.
void expect_entries_before_the_engine_gave_up(const FakeControls& window, std::size_t found,
                                              const std::string& what) {
    ASSERT_EQ(window.rows.size(), found) << what;
    for (std::size_t i = 0; i < found; ++i) {
        EXPECT_EQ(window.rows[i], row_of("item", static_cast<int>(i + 1))) << what;
    }
    // With at least one entry the status shows the count; with none, the no-result text. Either
    // way nothing about the engine's failure reaches the window.
    EXPECT_EQ(window.status_parts[0],
              found > 0 ? count_message(static_cast<int>(found)) : std::string(nothing_found))
        << what << ": the count, or that nothing was found; no word of the engine";
    // The page label for page 1, as the search command writes it before its fetch.
    EXPECT_EQ(window.status_parts[1], gbk::text<"第1页">) << what;
}

// Entries followed by markup whose price part never comes: on such a page the plain
// regex search backtracks from each of those starts over the rest of the page until
// the engine's work limit ends it with an error (checked first, so that the page is
// one that defeats the engine). Whether the search runs into that error or stops
// short of it, the entries before it are listed and counted.
TEST_F(SearchHandlers, APageTheEngineGivesUpOnListsTheEntriesBeforeIt) {
    const listing::ListingPattern pattern;
    // Five, one and zero entries in front of the same 4 KiB of markup that never reaches a price.
    for (const std::size_t entries : {5U, 1U, 0U}) {
        const std::string what = std::to_string(entries) + " entries";
        const std::string page = page_of(static_cast<int>(entries)) + test::hostile_page(4 * 1024);
        // Runs the unguarded search directly as a reference. The page counts only if that search
        // ends in an engine error after finding exactly the entries in front.
        const listing::MatchList plain = listing::find_listing_matches_unguarded(pattern, page);
        ASSERT_TRUE(plain.ended_by_engine_error) << what << ": the page must defeat the engine";
        ASSERT_EQ(plain.records.size(), entries) << what;

        FakeControls window;
        SearchState search;
        FakePageSource source;
        window.keyword = "tv";
        source.pages[address("tv", "1")] = page;
        // The search command then has to list and count those same entries, or show the no-result
        // text when there are none.
        search_command({window, search, source, prefix});
        expect_entries_before_the_engine_gave_up(window, entries, what);
    }
}

// Each allocation made from the fetch on fails in turn, until the search runs through
// without reaching the failure. One that leaves the search command is the program's
// own shortage of memory (the page copy, the list's rows and texts), which the event
// dispatcher reports. Every other one was met inside the regex engine, which either
// gets over it or ends the search quietly: the list holds the entries found before,
// counted as usual.
TEST_F(SearchHandlers, AnEngineOutOfMemoryEndsTheSearchWithTheEntriesFoundBeforeIt) {
    // Five entries give the engine several records to find before and after any allocation that
    // fails.
    constexpr std::size_t entries = 5;
    {
        // What is set up once per program (the chain of literals, the engine's caches)
        // is set up here, so that every run below makes the same allocations.
        FakeControls window;
        FakePageSource source;
        source.pages[address("tv", "1")] = page_of(entries);
        // A warm-up search, so that one-time setup does not add allocations to the counted runs
        // below.
        search_command({window, state, source, prefix});
    }
    int engine_failures = 0;
    int before_first_entry = 0;
    // n is the allocation, counted from the moment the fetch starts, that is made to fail in this
    // round. Raising n by one each round walks the failure through every allocation the search
    // makes.
    for (long n = 1;; ++n) {
        // Stops the test if no n up to this bound lets the search finish.
        ASSERT_LT(n, 100'000) << "the search never got through";
        FakeControls window;
        SearchState search;
        FakePageSource source;
        window.keyword = "tv";
        source.pages[address("tv", "1")] = page_of(entries);
        // Arming happens inside the fetch hook, so the list clearing and status writes made before
        // the fetch are never the ones that fail.
        source.while_fetching = [n] { test::arm_allocation_failure(n); };
        bool escaped = false;
        try {
            search_command({window, search, source, prefix});
        } catch (const std::bad_alloc&) {
            escaped = true;
        }
        // Disarming yields a value only when the armed failure actually fired. No value means the
        // search finished before reaching allocation n, so every allocation has been tried.
        const bool failed = test::disarm_allocation_failure().has_value();
        const std::string what = "allocation " + std::to_string(n);
        if (!failed) {
            EXPECT_FALSE(escaped) << what;
            expect_entries_before_the_engine_gave_up(window, entries, "no failure");
            break;
        }
        // A bad_alloc that left the command is the program's own shortage of memory, which the
        // event dispatcher reports. This test checks nothing more for it.
        if (escaped) continue;
        ++engine_failures;
        // A failure before any row was added shows the engine needs memory before it finds its
        // first entry.
        if (window.rows.empty()) ++before_first_entry;
        // Whatever the engine met, the list never holds more than the page's five entries. The
        // helper then checks that those rows are entries 1 to k in order.
        ASSERT_LE(window.rows.size(), entries) << what;
        expect_entries_before_the_engine_gave_up(window, window.rows.size(), what);
    }
    EXPECT_GT(engine_failures, 0) << "no allocation of the engine was made to fail";
    // The engine needs memory for the first search of every page.
    EXPECT_GT(before_first_entry, 0) << "no engine failure before the first entry";
}

TEST_F(SearchHandlers, StoredAddressLoadFetchesTheStoredAddressOrTheEmptyOne) {
    // With no stored address, the load fetches the empty address, for which the source has no
    // page.
    stored_address_load(context());
    state.first_page_address = "stored";
    pages.pages["stored"] = page_of(2);
    // The keyword box is set here to show that this load does not read it.
    controls.keyword = "ignored";
    stored_address_load(context());
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{"", "stored"}));
    EXPECT_EQ(controls.rows.size(), 2U);
    // Loading from the stored address leaves that address unchanged.
    EXPECT_EQ(state.first_page_address, "stored");
}

TEST_F(SearchHandlers, FreshAddressLoadBuildsFromTheKeywordBoxAndPageNumberAndStoresNothing) {
    // Both the space and the ampersand go into the address unchanged.
    controls.keyword = gbk::text<"彩电 & co">;
    // A negative page number is used as it is; this load neither checks nor stores it.
    state.page_number = -3;
    fresh_address_load(context());
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{address(gbk::text<"彩电 & co">, "-3")}));
    EXPECT_FALSE(state.first_page_address.has_value());
    EXPECT_EQ(state.page_number, -3);
}

// --- search command --------------------------------------------------------------

TEST_F(SearchHandlers, SearchCommandRunsItsStepsInOrder) {
    // Old keyword, old row, page 3 and an old stored address are all set up, so the test can see
    // that the command replaces each of them.
    controls.keyword = "Nokia";
    controls.append_row("old");
    state.page_number = 3;
    state.first_page_address = address("old", "1");
    pages.pages[address("Nokia", "1")] = page_of(2, "Nokia");
    std::array<std::string, 3> status_at_fetch;
    std::size_t rows_at_fetch = 99;
    // Takes a snapshot at fetch time of what the command wrote and cleared before it fetched.
    pages.while_fetching = [&] {
        status_at_fetch = controls.status_parts;
        rows_at_fetch = controls.rows.size();
        // The command reads the keyword once, before fetching. If it read it again, the stored
        // address or the loaded rows would show this text instead of "Nokia".
        controls.keyword = "typed during the fetch";  // read once, before it
    };
    search_command(context());

    EXPECT_EQ(rows_at_fetch, 0U) << "the list is cleared first";
    EXPECT_EQ(status_at_fetch[0], searching) << "progress texts come before the fetch";
    EXPECT_EQ(status_at_fetch[1], gbk::text<"第1页">);
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{address("Nokia", "1")}));
    EXPECT_EQ(state.page_number, 1);
    EXPECT_EQ(state.first_page_address, address("Nokia", "1"));
    ASSERT_EQ(controls.rows.size(), 2U);
    EXPECT_EQ(controls.rows[0], row_of("Nokia", 1));
    EXPECT_EQ(controls.status_parts[0], count_message(2));
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第1页">);
    // The first two writes are the progress text to part 0, then the page label to part 1. Both
    // come before the load's own count writes.
    ASSERT_GE(controls.part_writes.size(), 2U);
    EXPECT_EQ(controls.part_writes[0].part, 0);
    EXPECT_EQ(controls.part_writes[1].part, 1);
}

TEST_F(SearchHandlers, SearchCommandLeavesTheTimerAndThePreviousPageItemAlone) {
    // Covers all four combinations of item state and timer period; the search must change none of
    // them.
    for (const bool hidden : {false, true}) {
        for (const std::int32_t period : {0, 1000}) {
            FakeControls window;
            window.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)] =
                hidden;
            window.timer_period[static_cast<std::size_t>(controls::Timer::auto_search)] = period;
            // The menu bar build count before the search. Equality afterwards means the search did
            // not rebuild the menu.
            const int builds = window.menu_bar_builds;
            search_command({window, state, pages, prefix});
            EXPECT_EQ(
                window.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)],
                hidden);
            EXPECT_EQ(window.menu_bar_builds, builds);
            EXPECT_EQ(window.timer_period[static_cast<std::size_t>(controls::Timer::auto_search)],
                      period);
        }
    }
}

TEST_F(SearchHandlers, SearchCommandWithNothingFoundStillStoresAndNumbersPageOne) {
    // An empty keyword still gives prefix + "&page=1". "#" and an embedded "&page=7" are kept raw
    // in the address.
    const std::string keywords[] = {"", "a#b", "x&page=7", "no such thing"};
    for (const std::string& keyword : keywords) {
        controls.keyword = keyword;
        // The source has no page for any of these addresses, so every search ends with the
        // no-result text. Each one still stores its page-1 address and sets page 1.
        search_command(context());
        EXPECT_EQ(state.first_page_address, prefix + keyword + "&page=1") << keyword;
        EXPECT_EQ(pages.addresses.back(), prefix + keyword + "&page=1") << keyword;
        EXPECT_EQ(state.page_number, 1);
        EXPECT_EQ(controls.status_parts[0], nothing_found);
        EXPECT_EQ(controls.status_parts[1], gbk::text<"第1页">);
    }
}

// --- paging ----------------------------------------------------------------------

TEST_F(SearchHandlers, PagingCommandsMoveThePageNumberTheItemAndStatusAsTheirTableSays) {
    // The three paging commands under test. Each case in the table gives a starting state and
    // everything expected after the command.
    enum class Command { next, previous, first };
    struct Case {
        Command command;
        std::int32_t page;
        bool stored;         // a first-page address is stored before
        bool hidden_before;  // "上一页" hidden before
        std::int32_t page_after;
        std::string status1;  // "" = unchanged
        bool hidden_after;
        std::string loaded;  // the address fetched
        // How many message boxes the command should open.
        std::size_t messages;
    };
    const std::string kw = "tv";
    const std::string stored = address("old", "1");
    std::vector<Case> cases;
    // Every row of the table is repeated for each combination of "address stored before" and "item
    // hidden before".
    for (const bool stored_before : {false, true}) {
        for (const bool hidden : {false, true}) {
            // Next adds one and loads that page. Only a move onto page 2 shows the previous-page
            // item again; every other move leaves the item as it was.
            cases.push_back({Command::next, 0, stored_before, hidden, 1, gbk::text<"第1页">, hidden,
                             address(kw, "1"), 0});
            cases.push_back({Command::next, 1, stored_before, hidden, 2, gbk::text<"第2页">, false,
                             address(kw, "2"), 0});
            cases.push_back({Command::next, 5, stored_before, hidden, 6, gbk::text<"第6页">, hidden,
                             address(kw, "6"), 0});
            // Neither direction has a bound: next from -1 goes to 0, and previous from 0 goes to
            // -1.
            cases.push_back({Command::next, -1, stored_before, hidden, 0, gbk::text<"第0页">,
                             hidden, address(kw, "0"), 0});
            cases.push_back({Command::previous, 0, stored_before, hidden, -1, gbk::text<"第-1页">,
                             hidden, address(kw, "-1"), 0});
            // Previous on page 1 writes no page label and keeps page 1. It opens one box, then
            // reloads the stored address, or the empty one when nothing is stored.
            cases.push_back({Command::previous, 1, stored_before, hidden, 1, "", hidden,
                             stored_before ? stored : "", 1});
            cases.push_back({Command::previous, 5, stored_before, hidden, 4, gbk::text<"第4页">,
                             hidden, address(kw, "4"), 0});
            cases.push_back({Command::previous, 2, stored_before, hidden, 1, gbk::text<"第1页">,
                             hidden, address(kw, "1"), 0});
            cases.push_back({Command::previous, -1, stored_before, hidden, -2, gbk::text<"第-2页">,
                             hidden, address(kw, "-2"), 0});
            // First page goes to page 1 from any page. It writes the progress text and the label,
            // hides the item, and stores address(kw, "1") just as a search does.
            for (const std::int32_t page : {0, 1, 5, -1}) {
                cases.push_back({Command::first, page, stored_before, hidden, 1, gbk::text<"第1页">,
                                 true, address(kw, "1"), 0});
            }
        }
    }
    // Status parts 0 and 1 as written before the fetch, in order.
    using Writes = std::vector<std::pair<std::int32_t, std::string>>;
    for (const Case& c : cases) {
        FakeControls window;
        SearchState search;
        FakePageSource source;
        // Every page has entries, so that what the load wrote is there at the end.
        if (!c.loaded.empty()) source.pages[c.loaded] = page_of(2, "loaded");
        Writes writes_before_fetch;
        std::size_t rows_at_fetch = 99;
        // Copies every status write made before the fetch. The expected list is checked against
        // these writes only, not against the load's later count writes.
        source.while_fetching = [&] {
            for (const auto& write : window.part_writes)
                writes_before_fetch.emplace_back(write.part, write.text);
            rows_at_fetch = window.rows.size();
        };
        window.keyword = kw;
        // Every command must clear this row before it fetches.
        window.append_row("old row");
        window.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)] =
            c.hidden_before;
        search.page_number = c.page;
        if (c.stored) search.first_page_address = stored;
        const SearchContext ctx{window, search, source, prefix};
        switch (c.command) {
            case Command::next:
                next_page_command(ctx);
                break;
            case Command::previous:
                previous_page_command(ctx);
                break;
            case Command::first:
                first_page_command(ctx);
                break;
        }
        // Names the command, starting page and starting flags in each failure message, since one
        // test body runs every row of the table.
        const std::string what = "command " + std::to_string(static_cast<int>(c.command)) +
                                 " page " + std::to_string(c.page) + " stored " +
                                 std::to_string(c.stored) + " hidden " +
                                 std::to_string(c.hidden_before);
        EXPECT_EQ(rows_at_fetch, 0U) << what << ": the list is cleared before the load";
        const std::vector<FakeControls::Row> loaded_rows =
            c.loaded.empty()
                ? std::vector<FakeControls::Row>{}
                : std::vector<FakeControls::Row>{row_of("loaded", 1), row_of("loaded", 2)};
        EXPECT_EQ(window.rows, loaded_rows) << what << ": the page loaded, and nothing else";
        // First page writes progress, then label. Next and previous write only the new label, and
        // previous on page 1 writes nothing before its fetch.
        const Writes expected_writes =
            c.command == Command::first
                ? Writes{{0, std::string(searching)}, {1, gbk::text<"第1页">}}
            : c.status1.empty() ? Writes{}
                                : Writes{{1, c.status1}};
        EXPECT_EQ(writes_before_fetch, expected_writes)
            << what
            << ": only the search command writes the progress text; the page text comes first";
        EXPECT_EQ(search.page_number, c.page_after) << what;
        EXPECT_EQ(window.status_parts[1],
                  c.status1.empty() ? FakeControls().status_parts[1] : c.status1)
            << what;
        EXPECT_EQ(window.item_hidden[static_cast<std::size_t>(controls::MenuItem::previous_page)],
                  c.hidden_after)
            << what;
        EXPECT_EQ(source.addresses, std::vector<std::string>{c.loaded}) << what;
        ASSERT_EQ(window.messages.size(), c.messages) << what;
        if (c.messages > 0) {
            EXPECT_EQ(window.messages[0].first, gbk::text<"已经是最后一页">) << what;
            EXPECT_EQ(window.messages[0].second, controls::message_question) << what;
        }
        // First page stores its page-1 address like a search. The other commands keep whatever was
        // stored before, or nothing.
        const std::optional<std::string> stored_after = c.command == Command::first
                                                            ? std::optional(address(kw, "1"))
                                                        : c.stored ? std::optional(stored)
                                                                   : std::nullopt;
        EXPECT_EQ(search.first_page_address, stored_after) << what << ": only a search stores";
        // Each loaded page has two entries, so part 0 ends with the count of two, or with the
        // no-result text when the empty address was loaded.
        EXPECT_EQ(window.status_parts[0],
                  c.loaded.empty() ? std::string(nothing_found) : count_message(2))
            << what;
    }
}

TEST_F(SearchHandlers, PagingAtTheEndsOfTheThirtyTwoBitRangeWrapsThePageButNotItsText) {
    constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
    controls.keyword = "k";
    // Next from INT32_MAX wraps the stored page to INT32_MIN, and the address uses that wrapped
    // value. The label, however, shows the unwrapped 2147483648.
    state.page_number = int_max;
    next_page_command(context());
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第2147483648页">);
    EXPECT_EQ(state.page_number, int_min);
    EXPECT_EQ(pages.addresses.back(), address("k", "-2147483648"));
    // Previous from INT32_MIN wraps back to INT32_MAX for the page and the address. The label
    // shows -2147483649.
    previous_page_command(context());
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第-2147483649页">);
    EXPECT_EQ(state.page_number, int_max);
    EXPECT_EQ(pages.addresses.back(), address("k", "2147483647"));
}

// A first search stores address("first", "1"). The keyword then changes before the previous-page
// command runs.
TEST_F(SearchHandlers, PreviousPageOnPageOneReloadsTheLastSearchEvenAfterTheKeywordChanged) {
    controls.keyword = "first";
    pages.pages[address("first", "1")] = page_of(3, "first");
    search_command(context());
    controls.keyword = "changed";
    std::size_t rows_at_message = 99;
    // Runs while the message box is open. It records that the list is already empty when the box
    // appears.
    controls.while_message_open = [&] { rows_at_message = controls.rows.size(); };
    previous_page_command(context());
    EXPECT_EQ(rows_at_message, 0U) << "the list is cleared before the box";
    // The reload uses the stored address from the earlier search, not the changed keyword.
    EXPECT_EQ(pages.addresses,
              (std::vector<std::string>{address("first", "1"), address("first", "1")}));
    EXPECT_EQ(controls.rows.size(), 3U);
    EXPECT_EQ(state.page_number, 1);
}

TEST_F(SearchHandlers, AnAutoSearchInsideTheBoxIsWhatTheReloadAfterItLoads) {
    controls.keyword = "a";
    search_command(context());
    controls.keyword = "ab";
    // Starts the auto-search countdown for the keyword "ab".
    keyword_change_handler(controls);
    // The countdown elapses while the box is open: its tick runs there.
    controls.while_message_open = [&] { auto_search_tick(context()); };
    pages.pages[address("ab", "1")] = page_of(2, "ab");
    previous_page_command(context());
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{address("a", "1"), address("ab", "1"),
                                                         address("ab", "1")}));
    EXPECT_EQ(state.first_page_address, address("ab", "1"));
    // The list ends with the rows of a single load of the "ab" page, not the tick's rows plus the
    // reload's.
    ASSERT_EQ(controls.rows.size(), 2U) << "the page once, not the tick's rows and the reload's";
    EXPECT_EQ(controls.rows[0], row_of("ab", 1));
    // The tick inside the box stopped the countdown.
    EXPECT_EQ(auto_search_period(), 0);
}

TEST_F(SearchHandlers, NextPageBeforeAnySearchLoadsPageOneAndStoresNothing) {
    controls.keyword = "tv";
    // From the default page number, next gives page 1. Unlike a search, it stores no address.
    next_page_command(context());
    EXPECT_EQ(state.page_number, 1);
    EXPECT_FALSE(state.first_page_address.has_value());
    // With nothing stored, previous on page 1 opens the box and then fetches the empty address,
    // for which there is no page.
    previous_page_command(context());  // page 1 without a search: the box, then the empty address
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{address("tv", "1"), ""}));
    EXPECT_EQ(controls.messages.size(), 1U);
    EXPECT_EQ(controls.status_parts[0], nothing_found);
}

TEST_F(SearchHandlers, FirstPageHidesThePreviousItemAfterTheLoadAndNextPageShowsItAgain) {
    controls.keyword = "tv";
    state.page_number = 5;
    bool hidden_at_fetch = true;
    // Records whether the item was hidden at fetch time. The command should hide it only after the
    // load.
    pages.while_fetching = [&] { hidden_at_fetch = previous_hidden(); };
    first_page_command(context());
    EXPECT_FALSE(hidden_at_fetch) << "hidden after the load, not before";
    EXPECT_TRUE(previous_hidden());
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第1页">);
    EXPECT_EQ(controls.status_parts[0], nothing_found);
    pages.while_fetching = nullptr;
    // Next from page 1 to page 2 shows the item again and writes the page-2 label.
    next_page_command(context());
    EXPECT_FALSE(previous_hidden());
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第2页">);
}

// --- auto-search -----------------------------------------------------------------

TEST_F(SearchHandlers, FurtherKeystrokesLeaveTheRunningCountdownAlone) {
    const auto timer = static_cast<std::size_t>(controls::Timer::auto_search);
    // Three changes in a row: only the first starts the countdown, and later ones leave it
    // running.
    for (int keystroke = 0; keystroke < 3; ++keystroke) keyword_change_handler(controls);
    EXPECT_EQ(controls.timer_starts[timer], 1) << "one countdown, from the first change";
    EXPECT_TRUE(controls.timer_running[timer]);
    // The tick stops the countdown, so the next change must start a new one.
    auto_search_tick(context());
    EXPECT_FALSE(controls.timer_running[timer]);
    keyword_change_handler(controls);
    keyword_change_handler(controls);
    // The second start comes from the first of the two changes after the tick; the second change
    // does not start another.
    EXPECT_EQ(controls.timer_starts[timer], 2)
        << "the first change after the tick starts the next one";
}

TEST_F(SearchHandlers, KeywordChangeArmsTheTimerAndTheTickSearchesThenStopsIt) {
    keyword_change_handler(controls);
    // A change arms the timer with a period of 1000 but does not search.
    EXPECT_EQ(auto_search_period(), 1000);
    EXPECT_TRUE(pages.addresses.empty()) << "a change alone does not search";
    controls.keyword = "abc";
    // Page 4 here shows that the tick's search resets to page 1.
    state.page_number = 4;
    std::int32_t period_at_fetch = -1;
    pages.while_fetching = [&] { period_at_fetch = auto_search_period(); };
    auto_search_tick(context());
    // The period is still 1000 at fetch time, so the tick runs its search first and stops the
    // timer afterwards.
    EXPECT_EQ(period_at_fetch, 1000) << "the search runs first";
    EXPECT_EQ(auto_search_period(), 0);
    EXPECT_EQ(pages.addresses, (std::vector<std::string>{address("abc", "1")}));
    EXPECT_EQ(state.first_page_address, address("abc", "1"));
    EXPECT_EQ(state.page_number, 1);
    EXPECT_EQ(controls.status_parts[1], gbk::text<"第1页">);
}

}  // namespace
}  // namespace pricelookup::search
