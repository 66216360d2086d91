// The program as `cmake --install` leaves it under a prefix of its own: the files a
// desktop needs in their places, the installed program running from there, and "刷新"
// starting the installed file again. The prefix is made once for all cases.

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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/report_file.h"

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::field;
using test::read_file;
using test::read_lines;
using test::wait_for_exit;

// The value of `key=` in the [Desktop Entry] of a desktop file, or "" without it.
std::string desktop_value(const fs::path& file, const std::string& key) {
    for (const std::string& line : read_lines(file)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// The single *.desktop file installed, or an empty path.
fs::path installed_desktop_file(const fs::path& prefix) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(prefix / "share/applications")) {
        if (entry.path().extension() != ".desktop") continue;
        if (!found.empty()) return {};  // more than one
        found = entry.path();
    }
    return found;
}

int run_command(const std::string& command) {
    return std::system(command.c_str());
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Starts `program` in `directory` with `settings` set in this environment.
pid_t start_in(const fs::path& directory, const fs::path& program,
               const std::vector<std::string>& settings) {
    test::ChildOptions options;
    options.directory = directory;
    return test::start_child({program.string()}, test::environment_with(settings), options);
}

template <typename Condition>
bool wait_until(Condition condition, std::chrono::seconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Whether both instances, the one started and the one "刷新" started, reported their exit.
// The second is not our child: only its report says it is gone and no longer writes
// under the test's folder.
bool both_instances_exited(const fs::path& report) {
    const auto lines = read_lines(report);
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("exit ", 0) == 0; }) >= 2;
}

class InstalledProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_root = fs::temp_directory_path() / ("pricelookup-install-" + std::to_string(getpid()));
        fs::remove_all(s_root);
        fs::create_directories(s_root / "elsewhere");
        // The user's install, then the test driver beside the program, from the same build.
        const std::string install = quoted(CMAKE_COMMAND) + " --install " + quoted(BUILD_DIR) +
                                    " --prefix " + quoted(prefix()) + " > " +
                                    quoted(s_root / "install.log") + " 2>&1";
        s_installed =
            run_command(install) == 0 && run_command(install + " --component test_driver") == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }

    void SetUp() override {
        ASSERT_TRUE(s_installed) << read_file(s_root / "install.log");
        fs::remove(report());
    }

    static fs::path prefix() { return s_root / "prefix"; }
    static fs::path bin() { return prefix() / "bin"; }
    static fs::path elsewhere() { return s_root / "elsewhere"; }
    static fs::path report() { return s_root / "report.txt"; }
    static fs::path wm_class_file() { return s_root / "wm_class.txt"; }

  private:
    static inline fs::path s_root;
    static inline bool s_installed = false;
};

TEST_F(InstalledProgram, PutsTheProgramAndItsDesktopFilesWhereDesktopsLookForThem) {
    const fs::path desktop = installed_desktop_file(prefix());
    ASSERT_FALSE(desktop.empty()) << "exactly one desktop entry in share/applications";
    const std::string id = desktop.stem().string();
    EXPECT_NE(id.find('.'), std::string::npos) << "a reverse-DNS id: " << id;

    // Outside /usr the entry names the installed file: menus drop an entry whose
    // program is not on the session's PATH.
    const fs::path program = desktop_value(desktop, "Exec");
    EXPECT_EQ(program, bin() / "pricelookup") << "Exec= is the installed program's path";
    EXPECT_EQ(access(program.c_str(), X_OK), 0) << program;
    EXPECT_EQ(desktop_value(desktop, "Icon"), id);
    EXPECT_EQ(desktop_value(desktop, "Categories"), "Utility;") << "one main category";
    EXPECT_EQ(desktop_value(desktop, "StartupNotify"), "true");
    EXPECT_FALSE(desktop_value(desktop, "StartupWMClass").empty());
    EXPECT_FALSE(desktop_value(desktop, "Name").empty());
    EXPECT_FALSE(desktop_value(desktop, "Name[zh_CN]").empty());

    for (const fs::path& file : {prefix() / "share/icons/hicolor/scalable/apps" / (id + ".svg"),
                                 prefix() / "share/icons/hicolor/48x48/apps" / (id + ".png"),
                                 prefix() / "share/metainfo" / (id + ".metainfo.xml")}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    EXPECT_NE(read_file(prefix() / "share/metainfo" / (id + ".metainfo.xml"))
                  .find("<launchable type=\"desktop-id\">" + desktop.filename().string() +
                        "</launchable>"),
              std::string::npos)
        << "the metainfo launches the installed entry";
}

TEST_F(InstalledProgram, RunsFromItsInstalledPlaceAndEndsWithZeroOnSigterm) {
    if (run_command("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const fs::path desktop = installed_desktop_file(prefix());
    ASSERT_FALSE(desktop.empty());
    const fs::path program = desktop_value(desktop, "Exec");
    // Started as a desktop would start it, from a directory that is not its own.
    const pid_t pid = start_in(elsewhere(), program, {});
    ASSERT_GT(pid, 0);
    const fs::path cwd_link = "/proc/" + std::to_string(pid) + "/cwd";
    const bool window_shown = wait_until([pid] {
        return run_command("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                           " > /dev/null") == 0;
    });
    std::error_code error;
    const fs::path cwd = fs::read_symlink(cwd_link, error);
    // Docks and task bars match the window to its entry by WM_CLASS.
    const int wm_class_read =
        window_shown ? run_command("xprop -id \"$(xdotool search --onlyvisible --pid " +
                                   std::to_string(pid) + " | head -n 1)\" WM_CLASS > " +
                                   quoted(wm_class_file()))
                     : -1;
    if (window_shown) kill(pid, SIGTERM);
    const int status = wait_for_exit(pid, window_shown ? 90s : 1s);
    ASSERT_TRUE(window_shown) << "the installed program showed no window";
    EXPECT_EQ(cwd, bin()) << "its working directory is the install's bin";
    EXPECT_EQ(status, 0);
    ASSERT_EQ(wm_class_read, 0) << "xprop read no WM_CLASS";
    EXPECT_NE(
        read_file(wm_class_file()).find("\"" + desktop_value(desktop, "StartupWMClass") + "\""),
        std::string::npos)
        << read_file(wm_class_file()) << " does not hold the entry's StartupWMClass";
}

TEST_F(InstalledProgram, RefreshStartsTheInstalledFileAgainWhichKnowsItsDesktopEntry) {
    const fs::path driver = bin() / "program_driver";
    ASSERT_TRUE(fs::exists(driver));
    const pid_t pid = start_in(
        elsewhere(), driver,
        {"PRICELOOKUP_DRIVER_ACTION=refresh", "PRICELOOKUP_DRIVER_REPORT=" + report().string()});
    EXPECT_EQ(wait_for_exit(pid), 0);
    ASSERT_TRUE(wait_until([] { return both_instances_exited(report()); }))
        << "the new instance did not come and go";

    const fs::path desktop = installed_desktop_file(prefix());
    ASSERT_FALSE(desktop.empty());
    std::vector<std::string> started;
    for (const std::string& line : read_lines(report())) {
        if (line.rfind("started ", 0) == 0) started.push_back(line);
    }
    ASSERT_EQ(started.size(), 2U);
    for (const std::string& line : started) {
        SCOPED_TRACE(line);
        EXPECT_EQ(field(line, "exe"), driver.string()) << "both instances run the installed file";
        EXPECT_EQ(field(line, "cwd"), bin().string());
        EXPECT_EQ(field(line, "desktop"), desktop.stem().string())
            << "the window names the installed entry";
    }
    EXPECT_NE(field(started[0], "pid"), field(started[1], "pid"));
}

// The web view comes from the library installed beside the program (under the prefix's
// library directory), found from the program's own place also by the instance that
// "刷新" starts.
TEST_F(InstalledProgram, TheNewInstanceAfterRefreshShowsThePaneFromTheInstalledLibrary) {
    const fs::path driver = bin() / "program_driver";
    ASSERT_TRUE(fs::exists(driver));
    const pid_t pid = start_in(elsewhere(), driver,
                               {"PRICELOOKUP_DRIVER_ACTION=refresh-steps",
                                "PRICELOOKUP_DRIVER_STEPS=show:http://127.0.0.1:9/a.png;wait:1500;"
                                "pane:shown;close",
                                "PRICELOOKUP_DRIVER_REPORT=" + report().string()});
    EXPECT_EQ(wait_for_exit(pid), 0);
    const auto pane_line = [] {
        for (const std::string& line : read_lines(report())) {
            if (line.rfind("pane shown ", 0) == 0) return line;
        }
        return std::string();
    };
    ASSERT_TRUE(wait_until([] { return both_instances_exited(report()); }))
        << "the new instance did not come and go: " << read_file(report());
    ASSERT_FALSE(pane_line().empty()) << read_file(report());
    EXPECT_EQ(field(pane_line(), "view"), "1") << "the pane made its web view";
}

}  // namespace
}  // namespace pricelookup::app
