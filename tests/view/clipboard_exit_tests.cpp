// The product name on the clipboard after the program has ended: the real program
// copies it and ends, by its close box or by SIGTERM, and a second X client reads the
// clipboard afterwards, with and without a clipboard manager running.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gbk/gbk_codec.h"
#include "gbk/gbk_text.h"

extern char** environ;

namespace pricelookup::test {
namespace {

namespace fs = std::filesystem;

// The output and exit status of a shell command.
struct Run {
    std::string output;
    int status = -1;
};
Run run(const std::string& command) {
    Run result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, got);
    result.status = ::pclose(pipe);
    return result;
}

// The clipboard as another X client reads it, as UTF-8 text; nothing when no client
// owns the clipboard any more.
std::optional<std::string> clipboard_text() {
    const Run read = run("xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null");
    if (read.status != 0) return std::nullopt;
    return read.output;
}

// How the program is ended once it has copied the name.
enum class Road {
    // The driver closes the window by its close box itself.
    close_box,
    // The driver waits (PRICELOOKUP_CLIPBOARD_END=signal); the test sends SIGTERM.
    sigterm,
};

std::string road_name(Road road) {
    return road == Road::close_box ? "CloseBox" : "Sigterm";
}

// Waits for `pid` and gives its exit code; -1 when it ended otherwise, and -2 when it
// had to be killed after a minute.
int wait_for_exit(pid_t pid) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + minutes{1};
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(milliseconds{20});
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads `fd` until `word` and a newline came, for at most a minute.
bool read_line_until(int fd, const std::string& word) {
    std::string got;
    char buffer[256];
    while (got.find(word + "\n") == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 60000) <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The program, run with `name` (GBK) as the clicked row's product name and ended along
// `road`; gives its exit code. `before_end` is what another client read from the
// clipboard while the program still ran, where the road lets the test read it.
int run_program_copying(const std::string& name, Road road,
                        std::optional<std::string>* before_end = nullptr) {
    ::setenv("PRICELOOKUP_CLIPBOARD_NAME", name.c_str(), 1);
    ::unsetenv("PRICELOOKUP_CLIPBOARD_END");
    if (road == Road::close_box) {
        const int status = std::system(CLIPBOARD_DRIVER " >/dev/null 2>&1");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int out[2];
    if (::pipe(out) != 0) return -3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::setenv("PRICELOOKUP_CLIPBOARD_END", "signal", 1);
    std::string program = CLIPBOARD_DRIVER;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    const bool started =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (!started) {
        ::close(out[0]);
        return -3;
    }
    const bool copied = read_line_until(out[0], "copied");
    ::close(out[0]);
    if (copied && before_end != nullptr) *before_end = clipboard_text();
    // Still running: only the signal ends it.
    if (!copied || ::waitpid(pid, nullptr, WNOHANG) != 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -4;
    }
    ::kill(pid, SIGTERM);
    return wait_for_exit(pid);
}

// The test clipboard manager, from its start until the end of the scope.
class ClipboardKeeper {
  public:
    explicit ClipboardKeeper(const fs::path& report) {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = CLIPBOARD_KEEPER;
        std::string report_path = report.string();
        char* argv[] = {program.data(), report_path.data(), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char ready[6] = {};
        m_ready = ::read(out[0], ready, 5) == 5 && std::string(ready) == "ready";
        ::close(out[0]);
    }
    ~ClipboardKeeper() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    bool ready() const { return m_ready; }

  private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

std::vector<std::string> lines_of(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class ClipboardAfterExit : public ::testing::TestWithParam<Road> {
  protected:
    fs::path report =
        fs::temp_directory_path() / ("pricelookup-keeper-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove(report); }

    // Runs the program along this case's road and checks that it ended with 0.
    void run_to_its_end(const std::string& name) {
        std::optional<std::string> before_end;
        const Road road = GetParam();
        ASSERT_EQ(run_program_copying(name, road, &before_end), 0)
            << (road == Road::close_box ? "the program ended by its close box"
                                        : "the program ended by SIGTERM");
        if (road == Road::sigterm) {
            EXPECT_EQ(before_end, gbk::to_utf8(name)) << "the name was copied before the end";
        }
    }
};

TEST_P(ClipboardAfterExit, AClipboardManagerKeepsExactlyTheNameAfterTheProgramHasEnded) {
    for (const std::string name : {gbk::text<"索尼 α7 IV 微单相机 <b>&amp;</b>">, ""}) {
        const ClipboardKeeper keeper(report);
        ASSERT_TRUE(keeper.ready());
        run_to_its_end(name);
        if (HasFatalFailure()) return;
        const std::optional<std::string> text = clipboard_text();
        ASSERT_TRUE(text.has_value()) << "the manager took the clipboard over";
        EXPECT_EQ(*text, gbk::to_utf8(name));

        // The program offered text and nothing but text.
        const std::vector<std::string> lines = lines_of(report);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "saved " + std::to_string(gbk::to_utf8(name).size()));
        bool offers_utf8 = false;
        for (const std::string& line : lines) {
            if (line.rfind("target ", 0) != 0) continue;
            const std::string target = line.substr(7);
            offers_utf8 = offers_utf8 || target == "UTF8_STRING";
            EXPECT_EQ(target.find("html"), std::string::npos) << target;
            EXPECT_EQ(target.find("image"), std::string::npos) << target;
            EXPECT_EQ(target.find("uri"), std::string::npos) << target;
        }
        EXPECT_TRUE(offers_utf8);
    }
}

TEST_P(ClipboardAfterExit, WithoutAClipboardManagerTheNameGoesWithTheProgram) {
    run_to_its_end(gbk::text<"索尼 α7">);
    if (HasFatalFailure()) return;
    EXPECT_EQ(clipboard_text(), std::nullopt) << "an X clipboard lives in its owner";
}

INSTANTIATE_TEST_SUITE_P(Roads, ClipboardAfterExit,
                         ::testing::Values(Road::close_box, Road::sigterm),
                         [](const ::testing::TestParamInfo<Road>& road) {
                             return road_name(road.param);
                         });

}  // namespace
}  // namespace pricelookup::test
