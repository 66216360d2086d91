// The three ways the real program ends, each in a process of its own, with its exit
// status as the operating system sees it. The program is the driver build of it
// (program_driver.cpp), which acts as the user and reports what happened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/app/session_manager.h"
#include "tests/support/child_process.h"
#include "tests/support/report_file.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::count_starting_with;
using test::field;
using test::read_lines;
using test::wait_for_exit;

// Environment variables for the program: a value replaces, none removes.
using Settings = std::map<std::string, std::optional<std::string>>;

// UTF-8 bytes from a u8 literal; the narrow literals here are GBK.
std::string utf8(std::u8string_view text) {
    return {text.begin(), text.end()};
}

class ProgramRoads : public ::testing::Test {
  protected:
    void SetUp() override {
        m_directory = fs::temp_directory_path() /
                      ("pricelookup-roads-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_directory);
    }
    void TearDown() override { fs::remove_all(m_directory); }

    fs::path report() const { return m_directory / "report.txt"; }

    // A copy of the program in a directory whose name holds spaces and Chinese.
    fs::path program_in_awkward_directory() {
        const fs::path directory = m_directory / fs::path(u8"价格 查询 目录");
        fs::create_directories(directory);
        const fs::path program = directory / "pricelookup driver";
        fs::copy_file(PROGRAM_DRIVER, program);
        return program;
    }

    // Starts `argv` with the driver's settings in this environment: each replaces a
    // variable of the same name, and one without a value removes it. Standard error
    // goes to `error_file` when one is given.
    pid_t start(std::vector<std::string> argv, const Settings& settings,
                const fs::path& error_file = {}) {
        std::vector<std::string> changes;
        changes.push_back("PRICELOOKUP_DRIVER_REPORT=" + report().string());
        for (const auto& [name, value] : settings)
            changes.push_back(value ? name + "=" + *value : name);
        return test::start_child(argv, test::environment_with(changes),
                                 test::errors_to(error_file));
    }

    int run(std::vector<std::string> argv, const Settings& settings,
            const fs::path& error_file = {}) {
        return wait_for_exit(start(std::move(argv), settings, error_file));
    }

    int run_driver(const std::string& action, const fs::path& program = PROGRAM_DRIVER) {
        return run({program.string()}, {{"PRICELOOKUP_DRIVER_ACTION", action}});
    }

    // Waits until the report holds `count` lines starting with `prefix`.
    bool wait_for_lines(std::string_view prefix, std::size_t count,
                        std::chrono::seconds limit = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (count_starting_with(read_lines(report()), prefix) >= count) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

  private:
    fs::path m_directory;
};

TEST_F(ProgramRoads, ClosingTheWindowOrPressingEscEndsWithZeroAfterTheCleanUp) {
    for (const std::string action : {"close", "escape"}) {
        fs::remove(report());
        EXPECT_EQ(run_driver(action), 0) << action;
        const auto lines = read_lines(report());
        ASSERT_EQ(lines.size(), 3U) << action;
        EXPECT_EQ(field(lines[0], "focus"), "keyword_box")
            << "the keyword box has the focus after start";
        EXPECT_EQ(field(lines[0], "cwd"), fs::path(PROGRAM_DRIVER).parent_path().string())
            << "the program directory is the working directory";
        EXPECT_EQ(field(lines[0], "status0"), gbk::text<"启动成功,请输入搜索电器名称!">);
        EXPECT_EQ(lines[1], "cleanup keyword=") << action;
        EXPECT_EQ(lines[2], "exit 0") << action;
    }
}

TEST_F(ProgramRoads, KeysTypedOnTheXServerGoToTheKeywordBoxEnterDoesNothingAndEscEnds) {
    if (std::system("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const pid_t program = start({PROGRAM_DRIVER}, {{"PRICELOOKUP_DRIVER_ACTION", "idle"}});
    ASSERT_TRUE(wait_for_lines("started ", 1)) << "the program did not start";
    // Real key presses through the X server's test extension, to whichever window
    // has the input focus, as a keyboard would send them.
    EXPECT_EQ(std::system("xdotool type --delay 30 tv && xdotool key Return"), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(count_starting_with(read_lines(report()), "exit"), 0U)
        << "Enter must not end anything";
    EXPECT_EQ(std::system("xdotool key Escape"), 0);
    EXPECT_EQ(wait_for_exit(program), 0);
    const auto lines = read_lines(report());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1], "cleanup keyword=tv");
    EXPECT_EQ(lines[2], "exit 0");
}

TEST_F(ProgramRoads, TerminationSignalsEndWithZeroAfterTheCleanUpAsTheCloseBoxDoes) {
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        fs::remove(report());
        const pid_t program = start({PROGRAM_DRIVER}, {{"PRICELOOKUP_DRIVER_ACTION", "idle"}});
        ASSERT_TRUE(wait_for_lines("started ", 1)) << "the program did not start";
        ASSERT_EQ(kill(program, signal_number), 0);
        EXPECT_EQ(wait_for_exit(program), 0) << "ended by the signal itself, not by the close road";
        const auto lines = read_lines(report());
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[1], "cleanup keyword=")
            << "the clean-up ran while the window still existed";
        EXPECT_EQ(lines[2], "exit 0");
    }
}

TEST_F(ProgramRoads, RefreshStartsTheSameProgramFileAgainAndEndsThisInstanceWithZero) {
    const fs::path program = program_in_awkward_directory();
    EXPECT_EQ(run_driver("refresh", program), 0);
    // The new instance starts by itself; it closes once it has reported.
    ASSERT_TRUE(wait_for_lines("exit ", 2)) << "the new instance did not come and go";
    const auto lines = read_lines(report());
    ASSERT_EQ(count_starting_with(lines, "started "), 2U);
    const std::string& first = lines[0];
    const auto second = std::find_if(lines.begin() + 1, lines.end(), [](const std::string& line) {
        return line.rfind("started ", 0) == 0;
    });
    EXPECT_NE(field(first, "pid"), field(*second, "pid"));
    EXPECT_EQ(field(*second, "cwd"), program.parent_path().string());
    EXPECT_EQ(field(*second, "status0"), gbk::text<"启动成功,请输入搜索电器名称!">)
        << "the new instance starts afresh";
    EXPECT_EQ(lines[1], "cleanup") << "the first instance ran its clean-up";
    EXPECT_EQ(count_starting_with(lines, "exit 0"), 2U);
}

TEST_F(ProgramRoads, RefreshWithTheProgramFileGoneEndsWithoutANewInstance) {
    const fs::path program = program_in_awkward_directory();
    EXPECT_EQ(run_driver("refresh-gone", program), 0);
    std::this_thread::sleep_for(2s);  // time enough for a new instance to have reported
    const auto lines = read_lines(report());
    EXPECT_EQ(count_starting_with(lines, "started "), 1U);
    EXPECT_EQ(lines.back(), "exit 0");
}

TEST_F(ProgramRoads, AFatalErrorShowsTheErrorBoxAndEndsWithMinusOneWithoutTheCleanUp) {
    EXPECT_EQ(run_driver("fatal"), 255) << "-1 as an 8-bit exit status";
    const auto lines = read_lines(report());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(
        lines[1],
        gbk::text<
            "box caption=错误 critical=1 text=运行时出错!||错误代码：7||错误信息：测试错误|">);
    EXPECT_EQ(lines[2], "exit -1") << "no clean-up line before it";
}

TEST_F(ProgramRoads, AMainWindowThatCannotBeCreatedShowsTheErrorBoxAndEndsWithMinusOne) {
    EXPECT_EQ(run_driver("start-fails"), 255) << "-1 as an 8-bit exit status";
    const auto lines = read_lines(report());
    ASSERT_EQ(lines.size(), 2U) << "no start, no clean-up";
    EXPECT_EQ(
        lines[0],
        gbk::text<"box caption=错误 critical=1 text=运行时出错!||错误信息：载入启动窗口失败|">);
    EXPECT_EQ(lines[1], "exit -1");
}

// Failures that no handler can catch end as fatal errors too, with the standard-error
// line where no box can be shown: an exception that leaves a thread of the program's
// own (the box belongs to the GUI thread), and a thread that cannot be started while
// the toolkit would wait for it (no box from inside the code that started it). Never
// an abort, never a hang.
TEST_F(ProgramRoads, FailuresOutsideTheHandlersEndWithTheFatalReportAndMinusOne) {
    struct Case {
        const char* action;
        std::string error_text;  // expected on standard error
    };
    const Case cases[] = {
        {"throw-in-thread", utf8(u8"运行时出错! 错误信息：分配 70368744177664 字节内存失败!")},
        {"thread-fails", utf8(u8"运行时出错! 错误信息：分配 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
#if defined(__SANITIZE_ADDRESS__)
        if (std::string_view(c.action) == "thread-fails")
            continue;  // its shadow memory is no limit's
#endif
        fs::remove(report());
        const fs::path errors = report().parent_path() / "stderr.txt";
        const pid_t program =
            start({PROGRAM_DRIVER},
                  {{"PRICELOOKUP_DRIVER_ACTION", c.action}, {"PRICELOOKUP_DRIVER_ANSWER_BOX", "1"}},
                  errors);
        EXPECT_EQ(wait_for_exit(program, 60s), 255) << "-1000: it hung; 134: it aborted";
        const auto lines = read_lines(report());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(count_starting_with(lines, "cleanup"), 0U) << "a fatal error does not clean up";
        EXPECT_EQ(count_starting_with(lines, "thread "), 0U) << "it went on after the failure";
        std::string error_output;
        for (const std::string& line : read_lines(errors)) error_output += line + "\n";
        EXPECT_NE(error_output.find(c.error_text), std::string::npos) << error_output;
    }
}

// A system whose iconv cannot convert GBK: the converter fails before the window is
// made, and the error box still shows its texts (the driver reads them as UTF-8, as
// it cannot convert either).
TEST_F(ProgramRoads, ASystemThatCannotConvertGbkGetsTheErrorBoxAndMinusOne) {
    EXPECT_EQ(run({PROGRAM_DRIVER}, {{"PRICELOOKUP_DRIVER_ACTION", "start-box"},
                                     {"LD_PRELOAD", NO_GBK_ICONV},
                                     // A sanitized build wants its run-time loaded first.
                                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}}),
              255);
    const auto lines = read_lines(report());
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], "box caption=utf8:" + utf8(u8"错误") + " critical=1 text=utf8:" +
                            utf8(u8"运行时出错!||错误信息：载入启动窗口失败|"));
    EXPECT_EQ(lines[1], "exit -1");
}

// Without a display the program cannot show its window, nor a box: it says why on
// standard error, in one line, and ends with -1 (not the toolkit's abort).
TEST_F(ProgramRoads, WithoutAReachableDisplayItEndsWithMinusOneAndOneLineOnStandardError) {
    struct Case {
        const char* name;
        Settings settings;
        std::string line;
    };
    const Case cases[] = {
        {"no DISPLAY",
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         utf8(u8"无法创建主窗口：没有可用的图形显示（未设置 DISPLAY）")},
        {"a display where no server listens",
         {{"DISPLAY", ":59999"}},
         utf8(u8"无法创建主窗口：无法连接到图形显示“:59999”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(report());
        const fs::path errors = report().parent_path() / "stderr.txt";
        // The toolkit's platform left to its choice: X11, as on a desktop without Wayland.
        Settings settings = {{"QT_QPA_PLATFORM", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt}};
        settings.insert(c.settings.begin(), c.settings.end());
        settings["PRICELOOKUP_DRIVER_ACTION"] = "start-box";
        EXPECT_EQ(run({PROGRAM_DRIVER}, settings, errors), 255);
        EXPECT_TRUE(read_lines(report()).empty()) << "neither a window nor a box";
        const auto error_lines = read_lines(errors);
        ASSERT_EQ(error_lines.size(), 1U) << "one line, the toolkit's own held back";
        EXPECT_EQ(error_lines[0], "program_driver: " + c.line);
    }
}

TEST_F(ProgramRoads, AnotherPlatformThanX11StillStartsWithoutADisplay) {
    EXPECT_EQ(run({PROGRAM_DRIVER}, {{"PRICELOOKUP_DRIVER_ACTION", "close"},
                                     {"DISPLAY", std::nullopt},
                                     {"QT_QPA_PLATFORM", "offscreen"}}),
              0);
    const auto lines = read_lines(report());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(count_starting_with(lines, "started "), 1U);
    EXPECT_EQ(lines.back(), "exit 0");
}

// The desktop's session manager saving the session (a checkpoint) leaves the program
// running, and so does its save before the session ends; the end of the session
// itself ends it as the close box does, with the clean-up and exit code 0.
TEST_F(ProgramRoads, ASessionCheckpointLeavesTheProgramRunningTheSessionsEndEndsIt) {
    test::SessionManager session;
    const pid_t program = start({PROGRAM_DRIVER}, {{"PRICELOOKUP_DRIVER_ACTION", "idle"},
                                                   {"SESSION_MANAGER", session.address()}});
    ASSERT_TRUE(session.wait_for_client(60s)) << "the program did not join the session";
    ASSERT_TRUE(wait_for_lines("started ", 1)) << "the program did not start";

    struct Save {
        const char* name;
        bool shutdown;
    };
    for (const Save save : {Save{"checkpoint", false}, Save{"checkpoint again", false},
                            Save{"save before the end", true}}) {
        EXPECT_TRUE(session.save_yourself(save.shutdown, 30s)) << save.name << ": no answer";
        session.process(1500ms);
        EXPECT_FALSE(session.client_gone()) << save.name << " made the program leave the session";
        int status = 0;
        EXPECT_EQ(waitpid(program, &status, WNOHANG), 0) << save.name << " ended the program";
        EXPECT_EQ(count_starting_with(read_lines(report()), "exit"), 0U) << save.name;
    }

    session.die();
    session.process(500ms);
    EXPECT_EQ(wait_for_exit(program), 0);
    const auto lines = read_lines(report());
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[1], "cleanup keyword=");
    EXPECT_EQ(lines[2], "exit 0");
}

TEST_F(ProgramRoads, OnAScreenSmallerThanTheWindowItsEdgesLieOffScreen) {
    EXPECT_EQ(run({WITH_XVFB, "--screen", "640x480x24", "--", PROGRAM_DRIVER},
                  {{"PRICELOOKUP_DRIVER_ACTION", "close"}}),
              0);
    const auto lines = read_lines(report());
    ASSERT_FALSE(lines.empty());
    // (640 − 756) / 2 and (480 − 590) / 2, rounded toward zero.
    EXPECT_EQ(field(lines[0], "frame"), "-58,-55,756x590");
}

TEST_F(ProgramRoads, UnderAWindowManagerTheOuterFrameHasTheDefinedSize) {
    EXPECT_EQ(run({WITH_XVFB, "--window-manager", "--", PROGRAM_DRIVER},
                  {{"PRICELOOKUP_DRIVER_ACTION", "close"}, {"PRICELOOKUP_DRIVER_FRAMED", "1"}}),
              0);
    const auto lines = read_lines(report());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(field(lines[0], "frame"), "262,217,756x590") << "centred on the 1280 x 1024 screen";
    const std::string client = field(lines[0], "client");
    EXPECT_NE(client, "756x590") << "the frame takes its share of the outer size";
    EXPECT_FALSE(client.empty());
}

}  // namespace
}  // namespace pricelookup::app
