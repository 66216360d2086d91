// Searching in the real program: the driver build of it (program_driver.cpp) runs in
// a process of its own on the test's X server and searches a catalogue on loopback
// that this process serves. Times are compared in wide windows and only where they
// tell a right countdown from a wrong one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/product_file.h"
#include "gbk/gbk_text.h"
#include "tests/catalogue/catalogue_process.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/report_file.h"
#include "tests/support/search_page_server.h"
#include "tests/support/status_texts.h"
#include "webpane/web_pane.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::count_message;
using test::field;
using test::SearchPageServer;
using Clock = SearchPageServer::Clock;

// "1.<name 1>|2.<name 2>|..." for the rows of a catalogue page.
std::string page_names(std::string_view keyword, std::string_view page, int entries = 3) {
    std::string names;
    for (int i = 1; i <= entries; ++i) {
        names += (i == 1 ? "" : "|") + std::to_string(i) + "." +
                 SearchPageServer::entry_name(keyword, page, i);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> searched(
    const std::vector<SearchPageServer::Request>& requests) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& r : requests) pairs.emplace_back(r.keyword, r.page);
    return pairs;
}

long ms_between(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

class ProgramSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        test::clear_proxy_environment();
        m_directory = fs::temp_directory_path() /
                      ("pricelookup-search-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_directory);
    }
    void TearDown() override {
        if (m_pid > 0) wait_for_exit();
        fs::remove_all(m_directory);
    }

    fs::path report() const { return m_directory / "report.txt"; }

    std::vector<std::string> lines() const { return test::read_lines(report()); }

    // The line of the report starting with `prefix`, or "" when there is none.
    std::string line(std::string_view prefix) const {
        for (const auto& l : lines()) {
            if (l.rfind(prefix, 0) == 0) return l;
        }
        return {};
    }

    void start(const SearchPageServer& catalogue, const std::string& action,
               const std::string& steps = "") {
        start(catalogue.host(), action, steps);
    }

    void start(const std::string& catalogue_host, const std::string& action,
               const std::string& steps = "") {
        m_pid = test::start_child({m_program.string()},
                                  test::environment_with({
                                      "PRICELOOKUP_DRIVER_REPORT=" + report().string(),
                                      "PRICELOOKUP_DRIVER_ACTION=" + action,
                                      "PRICELOOKUP_DRIVER_STEPS=" + steps,
                                      "PRICELOOKUP_DRIVER_CATALOGUE=" + catalogue_host,
                                  }),
                                  test::errors_to(m_error_file));
        ASSERT_GT(m_pid, 0);
    }

    // Standard error of the program started next goes to `path`.
    void capture_errors(const fs::path& path) { m_error_file = path; }
    // The program started next: the driver as built unless a test moved a copy.
    void use_program(const fs::path& program) { m_program = program; }
    fs::path directory() const { return m_directory; }

    bool wait_until_started(std::chrono::seconds limit = 60s) const {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            if (!line("started ").empty()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The exit status, or test::child_killed_after_limit when the program had to be
    // killed.
    int wait_for_exit(std::chrono::seconds limit = 90s) {
        return test::wait_for_exit(std::exchange(m_pid, -1), limit);
    }

    static bool have_xdotool() { return std::system("command -v xdotool > /dev/null") == 0; }
    static int key(const std::string& name) { return std::system(("xdotool key " + name).c_str()); }

  private:
    fs::path m_directory;
    fs::path m_error_file;
    fs::path m_program = PROGRAM_DRIVER;
    pid_t m_pid = -1;
};

TEST_F(ProgramSearch, ThreeKeysTypedApartGiveOneSearchASecondAfterTheFirstWithAllThree) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed";
    SearchPageServer catalogue;
    start(catalogue, "idle");
    ASSERT_TRUE(wait_until_started());
    const auto first_key = Clock::now();
    ASSERT_EQ(key("a"), 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(key("b"), 0);
    std::this_thread::sleep_for(300ms);
    const auto third_key = Clock::now();
    ASSERT_EQ(key("c"), 0);
    auto requests = catalogue.wait_for_requests(1, 20s);
    ASSERT_EQ(requests.size(), 1U);
    std::this_thread::sleep_for(2500ms);  // time for a wrong second search to come
    requests = catalogue.requests();
    ASSERT_EQ(requests.size(), 1U) << "one search for the three changes";
    EXPECT_EQ(requests[0].keyword, "abc");
    EXPECT_EQ(requests[0].page, "1");
    // Never before the countdown of the first change has run out, and before one that
    // a later change had restarted could.
    EXPECT_GE(ms_between(first_key, requests[0].arrived), 980);
    EXPECT_LT(ms_between(third_key, requests[0].arrived), 1000);
    EXPECT_EQ(key("Escape"), 0);
    EXPECT_EQ(wait_for_exit(), 0);
}

TEST_F(ProgramSearch, AClickWithinTheSecondSearchesAtOnceAndTheTickSearchesAgain) {
    SearchPageServer catalogue;
    start(catalogue, "steps", "type:tv;wait:300;click;report:clicked;wait:2500;report:end;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    const auto requests = catalogue.requests();
    ASSERT_EQ(searched(requests),
              (std::vector<std::pair<std::string, std::string>>{{"tv", "1"}, {"tv", "1"}}));
    EXPECT_GE(ms_between(requests[0].arrived, requests[1].arrived), 400)
        << "the second comes at the tick";
    const std::string clicked = line("state clicked");
    EXPECT_EQ(field(clicked, "names"), page_names("tv", "1"));
    EXPECT_EQ(field(clicked, "status0"), count_message(3));
    EXPECT_EQ(field(clicked, "status1"), gbk::text<"第1页">);
    EXPECT_EQ(field(line("state end"), "names"), page_names("tv", "1"));
}

TEST_F(ProgramSearch, KeysTypedDuringASlowFetchAreHandledAfterItAndStartANewCountdown) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed";
    SearchPageServer catalogue(3, "", 2000ms);  // the empty keyword is slow to answer
    start(catalogue, "steps", "click");
    ASSERT_TRUE(wait_until_started());
    ASSERT_EQ(catalogue.wait_for_requests(1, 20s).size(), 1U);
    const auto typed = Clock::now();
    ASSERT_EQ(key("x"), 0);  // while the program waits for the page
    auto requests = catalogue.wait_for_requests(2, 20s);
    ASSERT_EQ(requests.size(), 2U);
    std::this_thread::sleep_for(2000ms);
    requests = catalogue.requests();
    ASSERT_EQ(searched(requests),
              (std::vector<std::pair<std::string, std::string>>{{"", "1"}, {"x", "1"}}));
    // The countdown starts when the key is handled, after the slow page came.
    EXPECT_GE(ms_between(requests[0].answered, requests[1].arrived), 980);
    EXPECT_GE(ms_between(typed, requests[1].arrived), 980 + 1000);
    EXPECT_EQ(key("Escape"), 0);
    EXPECT_EQ(wait_for_exit(), 0);
}

TEST_F(ProgramSearch, PagingRequestsThePagesAndShowsTheirRowsAndTexts) {
    SearchPageServer catalogue;
    start(
        catalogue, "steps",
        "type:tv;wait:1800;report:auto;next;report:next;next;report:next2;previous;report:previous;"
        "first;report:first;next;report:again;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(searched(catalogue.requests()),
              (std::vector<std::pair<std::string, std::string>>{
                  {"tv", "1"}, {"tv", "2"}, {"tv", "3"}, {"tv", "2"}, {"tv", "1"}, {"tv", "2"}}));
    struct Expected {
        const char* label;
        const char* page;
        const char* previous;
    };
    const Expected states[] = {
        {"auto", "1", "shown"},     {"next", "2", "shown"},   {"next2", "3", "shown"},
        {"previous", "2", "shown"}, {"first", "1", "hidden"}, {"again", "2", "shown"},
    };
    for (const Expected& e : states) {
        const std::string state = line(std::string("state ") + e.label + " ");
        ASSERT_FALSE(state.empty()) << e.label;
        EXPECT_EQ(field(state, "names"), page_names("tv", e.page)) << e.label;
        EXPECT_EQ(field(state, "status0"), count_message(3)) << e.label;
        EXPECT_EQ(field(state, "status1"), std::string(gbk::text<"第">) + e.page + gbk::text<"页">)
            << e.label;
        EXPECT_EQ(field(state, "previous"), e.previous) << e.label;
    }
}

TEST_F(ProgramSearch, PreviousOnPageOneShowsTheBoxThenReloadsTheLastSearchEvenAfterAChange) {
    SearchPageServer catalogue;
    start(catalogue, "steps",
          "type:aa;wait:1800;type:z;answer:100;previous;report:after;wait:1800;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    EXPECT_EQ(searched(catalogue.requests()), (std::vector<std::pair<std::string, std::string>>{
                                                  {"aa", "1"}, {"aa", "1"}, {"aaz", "1"}}))
        << "the box, the stored address of the last search, then the tick of the change";
    EXPECT_EQ(line("box "), gbk::text<"box caption=信息： critical=0 text=已经是最后一页">);
    const std::string after = line("state after");
    EXPECT_EQ(field(after, "names"), page_names("aa", "1"));
    EXPECT_EQ(field(after, "status1"), gbk::text<"第1页">);
}

TEST_F(ProgramSearch, ACountdownArmedBeforeTheBoxFiresInsideItAndTheReloadReadsItsAddress) {
    SearchPageServer catalogue;
    start(catalogue, "steps", "type:aa;wait:1800;type:b;answer:2500;previous;report:after;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    const auto requests = catalogue.requests();
    EXPECT_EQ(searched(requests), (std::vector<std::pair<std::string, std::string>>{
                                      {"aa", "1"}, {"aab", "1"}, {"aab", "1"}}));
    EXPECT_FALSE(line("box ").empty());
    const std::string after = line("state after");
    EXPECT_EQ(field(after, "names"), page_names("aab", "1")) << "the page once";
    EXPECT_EQ(field(after, "status0"), count_message(3));
}

TEST_F(ProgramSearch, APreviousPageCommandWaitingInTheBoxWhenTheProgramEndsGoesNoFurther) {
    SearchPageServer catalogue;
    start(catalogue, "steps", "type:aa;wait:1800;close-after:800;previous;report:never");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(searched(catalogue.requests()),
              (std::vector<std::pair<std::string, std::string>>{{"aa", "1"}}))
        << "no reload after the box";
    EXPECT_TRUE(line("state never").empty());
    EXPECT_EQ(line("cleanup"), "cleanup keyword=aa");
    EXPECT_EQ(lines().back(), "exit 0");
}

TEST_F(ProgramSearch, AnEmptyKeywordIsStillSearchedAndItsPageListed) {
    SearchPageServer catalogue;
    start(catalogue, "steps", "click;report:end;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);
    const auto requests = catalogue.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].target, "/index.php?c=SearchList&keyword=&page=1");
    EXPECT_EQ(field(line("state end"), "status0"), count_message(3));
    EXPECT_EQ(field(line("state end"), "names"), page_names("", "1"));
}

// What the screen shows of status parts 0 and 1 ("x,y,width,height", from the driver's
// report), read by another X client: a digest, "" when it could not be read.
std::string status_texts_digest(const std::string& area) {
    std::string arguments = area;
    std::replace(arguments.begin(), arguments.end(), ',', ' ');
    const std::string command = SCREEN_REGION " " + arguments;
    FILE* out = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return {};
    char digest[128] = {};
    const bool read = std::fgets(digest, sizeof digest, out) != nullptr;
    return ::pclose(out) == 0 && read ? std::string(digest) : std::string();
}

// The search command writes its progress texts and then blocks in the fetch, when the
// event loop cannot draw anything: the texts must be on the screen all the same, for
// as long as the catalogue takes to answer.
TEST_F(ProgramSearch, TheProgressTextsAreOnTheScreenWhileTheFetchBlocks) {
    SearchPageServer catalogue(3, "", 4s);  // the empty keyword's page comes after 4 s
    start(catalogue, "steps", "wait:3000;click;report:end;close");
    ASSERT_TRUE(wait_until_started());
    const std::string area = field(line("started "), "status");
    ASSERT_FALSE(area.empty()) << line("started ");
    const std::string before = status_texts_digest(area);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(catalogue.wait_for_requests(1, 30s).size(), 1U) << "the search did not start";
    const std::string during = status_texts_digest(area);
    const auto requests = catalogue.requests();
    EXPECT_EQ(wait_for_exit(), 0);
    ASSERT_EQ(requests.size(), 1U);
    ASSERT_EQ(requests[0].answered, SearchPageServer::Clock::time_point{})
        << "the page was answered before the screen was read";
    ASSERT_FALSE(during.empty());
    EXPECT_NE(during, before) << "the status bar still showed its start texts during the fetch";
    EXPECT_EQ(field(line("state end"), "status0"), count_message(3));
}

// The sample catalogue that ships with the program, as a user meets it: started on
// a port of its own, searched by typing, paged forward and back. The rows must be the
// data file's products that hold the keyword, twenty a page in the file's order.
class ProgramWithSampleCatalogue : public ProgramSearch {
  protected:
    static std::vector<catalogue::Product> products() {
        std::ifstream in(CATALOGUE_DATA_FILE, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        catalogue::ProductFile file = catalogue::parse_product_file(text.str(), "products.tsv");
        EXPECT_EQ(file.error, "");
        return std::move(file.products);
    }

    // The seven cells the program should show for the products of one page.
    static std::vector<std::string> expected_rows(const std::vector<const catalogue::Product*>& all,
                                                  std::size_t page, const std::string& host) {
        std::vector<std::string> rows;
        for (std::size_t i = (page - 1) * 20; i < std::min(all.size(), page * 20); ++i) {
            const catalogue::Product& p = *all[i];
            rows.push_back(std::to_string(i - (page - 1) * 20 + 1) + "\t" + p.gbk.name + "\t" +
                           p.gbk.specification + "\t" + p.gbk.label + "\t" + p.gbk.price + "\t" +
                           p.gbk.date + "\thttp://" + host + "/images/" + p.id + ".svg");
        }
        return rows;
    }

    // The cells the driver reported under `label`, one text a row, in row order.
    std::vector<std::string> reported_rows(const std::string& label) const {
        std::vector<std::string> rows;
        const std::string prefix = "cells " + label + " ";
        for (const std::string& l : lines()) {
            if (l.rfind(prefix, 0) != 0) continue;
            const std::size_t cells = l.find(' ', prefix.size());
            EXPECT_EQ(l.substr(prefix.size(), cells - prefix.size()), std::to_string(rows.size()));
            rows.push_back(l.substr(cells + 1));
        }
        return rows;
    }
};

TEST_F(ProgramWithSampleCatalogue, ATypedKeywordListsTheCataloguesProductsPageByPage) {
    test::CatalogueProcess catalogue({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(catalogue.ready()) << catalogue.stderr_text();
    const std::string keyword = gbk::text<"电视">;
    const std::vector<catalogue::Product> all_products = products();
    // Matched on the UTF-8 texts, where a substring cannot start inside a character.
    const std::u8string keyword_utf8 = u8"电视";
    const std::string needle(keyword_utf8.begin(), keyword_utf8.end());
    std::vector<const catalogue::Product*> matching;
    for (const catalogue::Product& p : all_products) {
        if (p.utf8.name.find(needle) != std::string::npos ||
            p.utf8.specification.find(needle) != std::string::npos) {
            matching.push_back(&p);
        }
    }
    ASSERT_GT(matching.size(), 40U) << "the sample catalogue has three pages of televisions";

    start(catalogue.host(), "steps",
          "type:" + keyword +
              ";wait:2500;rows:first;report:first;next;rows:second;report:second;"
              "previous;rows:back;report:back;close");
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);

    const struct {
        const char* label;
        std::size_t page;
    } states[] = {{"first", 1}, {"second", 2}, {"back", 1}};
    for (const auto& state : states) {
        const std::vector<std::string> expected =
            expected_rows(matching, state.page, catalogue.host());
        EXPECT_EQ(reported_rows(state.label), expected) << state.label;
        const std::string status = line(std::string("state ") + state.label + " ");
        EXPECT_EQ(field(status, "status0"), count_message(static_cast<int>(expected.size())))
            << state.label;
        EXPECT_EQ(field(status, "status1"),
                  gbk::text<"第"> + std::to_string(state.page) + gbk::text<"页">)
            << state.label;
    }
}

// A normal session from a terminal prints nothing: start, a search, two rows clicked
// (their boxes answered, their pictures shown in the pane), "刷新", and Esc in the new
// instance. Both instances write to the same standard error. Run on X11 and on Wayland
// (see CMakeLists.txt).
TEST_F(ProgramWithSampleCatalogue, ANormalSessionPrintsNothingOnStandardError) {
    test::CatalogueProcess catalogue({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(catalogue.ready()) << catalogue.stderr_text();
    // The web engine's own start is part of it: no flags from the test's environment.
    ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A desktop session gives its programs a runtime directory; without one the
    // toolkit says that it made one up.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        ::setenv("XDG_RUNTIME_DIR", test::make_runtime_directory(directory()).c_str(), 1);
    }
    const fs::path errors = directory() / "stderr.txt";
    capture_errors(errors);
    // The first instance shows the pictures: the one started by "刷新" has no terminal
    // (its standard streams are /dev/null).
    start(
        catalogue.host(), "steps",
        gbk::text<
            "type:电视;wait:2500;answer:800;click-row:0;wait:3000;answer:800;click-row:1;wait:3000;"
            "report:end;refresh;escape">);
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0) << gbk::text<"the first instance, after \"刷新\"">;
    const auto deadline = Clock::now() + 90s;
    const auto exits = [this] {
        const std::vector<std::string> now = lines();
        return std::count_if(now.begin(), now.end(),
                             [](const std::string& l) { return l.rfind("exit ", 0) == 0; });
    };
    while (Clock::now() < deadline && exits() < 2) std::this_thread::sleep_for(100ms);
    const std::vector<std::string> all = lines();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "exit 0") << "the second instance, after Esc";
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("box ", 0) == 0; }),
              2);
    EXPECT_EQ(field(line("state end"), "status0"), count_message(20));
    EXPECT_NE(catalogue.stderr_text().find("/images/"), std::string::npos)
        << "the pane asked for the pictures";
    // A compositor without a seat (headless weston) lets no client own the clipboard:
    // that report of the row click's copy is true there, and only there.
    const bool without_seat = std::getenv("PRICELOOKUP_COMPOSITOR_WITHOUT_SEAT") != nullptr;
    std::ifstream in(errors);
    std::string printed;
    for (std::string printed_line; std::getline(in, printed_line);) {
        if (without_seat &&
            printed_line ==
                "qt.qpa.wayland: Can't set clipboard contents with no wl_seats available") {
            continue;
        }
        printed += printed_line + "\n";
    }
    EXPECT_EQ(printed, "");
}

// The web view's library where the program looks for it, beside a copy of the program
// (the driver): the library itself, nothing, or a file the program cannot use. Without
// a usable library the program runs on: the pane stays white, a row click still copies
// the name and shows its box, and one line on standard error names the file and says
// why, once for the two clicks.
struct LibraryCase {
    const char* name;
    // What lies at the library's place: a file to copy, "" for nothing, or text.
    std::string file;
    std::string text;
    // Part of what the program gives as the reason; "" when it must load the library.
    std::string reason;
};

std::string case_name(const ::testing::TestParamInfo<LibraryCase>& info) {
    return info.param.name;
}

class WebPaneLibrary : public ProgramWithSampleCatalogue,
                       public ::testing::WithParamInterface<LibraryCase> {};

const LibraryCase library_cases[] = {
    {"TheLibraryBesideAMovedProgram", WEB_PANE_LIBRARY, "", ""},
    {"Missing", "", "", "No such file or directory"},
    {"ABrokenFile", "", std::string(4096, 'x'), "invalid ELF header"},
    {"OfAnotherVersion", WEB_PANE_OTHER_VERSION, "",
     std::string(reinterpret_cast<const char*>(u8"接口版本为 ")) +
         std::to_string(webpane::interface_version + 1) +
         reinterpret_cast<const char*>(u8"，程序要求 ") +
         std::to_string(webpane::interface_version)},
    {"WithoutTheEntryThatMakesTheView", WEB_PANE_WITHOUT_CREATE, "",
     std::string("undefined symbol: ") + webpane::create_symbol},
};

TEST_P(WebPaneLibrary, DecidesWhetherThePaneShowsPicturesAndNothingElse) {
    const LibraryCase& library = GetParam();
    test::CatalogueProcess catalogue({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(catalogue.ready()) << catalogue.stderr_text();
    ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A runtime directory of the case's own, as a desktop session gives its programs.
    ::setenv("XDG_RUNTIME_DIR", test::make_runtime_directory(directory()).c_str(), 1);
    // The program as an install lays it out, under a prefix of the test's own.
    const fs::path bin = directory() / "prefix" / "bin";
    fs::create_directories(bin);
    fs::copy_file(PROGRAM_DRIVER, bin / "program_driver");
    const fs::path place =
        (bin / WEB_PANE_FROM_PROGRAM / webpane::library_file_name).lexically_normal();
    fs::create_directories(place.parent_path());
    if (!library.file.empty()) fs::copy_file(library.file, place);
    if (!library.text.empty()) std::ofstream(place) << library.text;
    use_program(bin / "program_driver");

    const fs::path errors = directory() / "stderr.txt";
    capture_errors(errors);
    start(catalogue.host(), "steps",
          gbk::text<"type:电视;wait:2500;rows:listed;answer:800;click-row:0;wait:3000;pane:first;"
                    "answer:800;click-row:1;wait:3000;pane:second;close">);
    ASSERT_TRUE(wait_until_started());
    EXPECT_EQ(wait_for_exit(), 0);

    const std::vector<std::string> rows = reported_rows("listed");
    ASSERT_GE(rows.size(), 2U);
    const std::string shown = library.reason.empty() ? "1" : "0";
    for (const auto& [label, row] : {std::pair{"first", 0}, std::pair{"second", 1}}) {
        const std::string pane = line(std::string("pane ") + label + " ");
        const std::string& cells = rows[static_cast<std::size_t>(row)];
        const std::size_t name_start = cells.find('\t') + 1;
        const std::string name =
            cells.substr(name_start, cells.find('\t', name_start) - name_start);
        EXPECT_EQ(field(pane, "view"), shown) << label;
        EXPECT_EQ(field(pane, "navigations"), std::to_string(row + 1)) << label;
        EXPECT_EQ(pane.substr(pane.find(" clipboard=") + 11), name)
            << label << ": the name is copied";
    }
    const std::vector<std::string> all = lines();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.rfind("box ", 0) == 0; }),
              2)
        << "each click shows its box";
    if (library.reason.empty()) {
        EXPECT_NE(catalogue.stderr_text().find("/images/"), std::string::npos)
            << "the pane asked for the pictures";
    }

    std::ifstream in(errors);
    std::vector<std::string> printed;
    std::string all_printed;
    for (std::string l; std::getline(in, l);) {
        printed.push_back(l);
        all_printed += l + "\n";
    }
    const std::string not_loaded = reinterpret_cast<const char*>(u8"无法载入预览窗格的网页库 ");
    if (library.reason.empty()) {
        // The engine started after the application object complains unless the program
        // asked for its shared contexts before (render_settings.h). What a page or the
        // engine's sandbox setting makes it print is not the library's concern.
        EXPECT_EQ(all_printed.find(not_loaded), std::string::npos) << all_printed;
        EXPECT_EQ(all_printed.find("initialized from a plugin"), std::string::npos) << all_printed;
        return;
    }
    ASSERT_EQ(printed.size(), 1U) << "one line, once:\n" << all_printed;
    const std::string expected_start = not_loaded + place.string() + ": ";
    EXPECT_EQ(printed[0].substr(0, expected_start.size()), expected_start) << printed[0];
    EXPECT_NE(printed[0].find(library.reason), std::string::npos) << printed[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, WebPaneLibrary, ::testing::ValuesIn(library_cases), case_name);

}  // namespace
}  // namespace pricelookup::app
