// The real program (the driver build of it) under address-space limits (`ulimit -v`,
// RLIMIT_AS): under every limit at which its libraries can still be mapped it either
// runs (starts, shows a picture, closes with 0) or reports a fatal error (the box, or
// the standard-error line where no box can be made) and ends with -1. Never an abort,
// a crash or a hang. Library sizes differ between releases, so the limits are found
// here: the lowest one at which the program's own code begins (its libraries mapped
// and their initialisers run; below it nothing of the program runs), by bisection, and
// a table of limits above it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gbk/gbk_text.h"
#include "tests/support/report_file.h"
#include "tests/view/support/picture_server.h"

extern char** environ;

namespace pricelookup::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::read_file;

constexpr std::size_t mib = std::size_t{1} << 20;

// UTF-8 bytes from a u8 literal; the narrow literals here are GBK.
std::string utf8(std::u8string_view text) {
    return {text.begin(), text.end()};
}

// How one run ended.
struct Outcome {
    int exit_code = 0;  // the exit status, when it exited
    int signal = 0;     // the signal that ended it, when one did
    bool hung = false;  // killed by the test after the time limit
    std::string report;
    std::string errors;

    bool main_reached = false;
    bool ran() const {
        return !hung && signal == 0 && exit_code == 0 &&
               report.find("started ") != std::string::npos &&
               report.find("exit 0") != std::string::npos;
    }
    // The box, answered by the driver, or the line on standard error; then -1.
    bool fatal_report() const {
        const bool box = report.find(gbk::text<"box caption=错误 critical=1">) != std::string::npos;
        const bool line = errors.find(utf8(u8"运行时出错!")) != std::string::npos;
        return !hung && signal == 0 && exit_code == 255 && (box || line);
    }
    std::string describe() const {
        std::string text = hung          ? "hung"
                           : signal != 0 ? "signal " + std::to_string(signal)
                                         : "exit " + std::to_string(exit_code);
        return text + "; report: " + report + "; standard error (end): " +
               errors.substr(errors.size() > 600 ? errors.size() - 600 : 0);
    }
};

class AddressSpaceLimits : public ::testing::Test {
  protected:
    void SetUp() override {
        m_directory =
            fs::temp_directory_path() / ("pricelookup-limits-" + std::to_string(::getpid()));
        fs::create_directories(m_directory);
    }
    void TearDown() override { fs::remove_all(m_directory); }

    // Runs the program under `limit` bytes of address space: it shows a picture, waits
    // a moment and closes its window; a run-time error box is answered with OK.
    Outcome run(std::size_t limit, std::chrono::seconds time_limit = 30s) {
        const fs::path report = m_directory / "report.txt";
        const fs::path errors = m_directory / "stderr.txt";
        const fs::path main_mark = m_directory / "main-reached";
        fs::remove(report);
        fs::remove(main_mark);
        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
        env_strings.push_back("PRICELOOKUP_DRIVER_REPORT=" + report.string());
        env_strings.push_back("PRICELOOKUP_DRIVER_ACTION=steps");
        env_strings.push_back("PRICELOOKUP_DRIVER_ANSWER_BOX=1");
        env_strings.push_back("PRICELOOKUP_DRIVER_MAIN_MARK=" + main_mark.string());
        env_strings.push_back("PRICELOOKUP_DRIVER_STEPS=show:" + m_pictures.url("/p.svg") +
                              ";wait:1500;close");
        std::vector<char*> envp;
        for (auto& entry : env_strings) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = PROGRAM_DRIVER;
        char* argv[] = {program.data(), nullptr};
        const std::string error_path = errors.string();

        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit bound{limit, limit};
            const int error_file = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (error_file < 0 || ::dup2(error_file, STDERR_FILENO) < 0 ||
                ::setrlimit(RLIMIT_AS, &bound) != 0) {
                ::_exit(120);
            }
            ::execve(argv[0], argv, envp.data());
            ::_exit(121);
        }
        Outcome outcome;
        if (pid < 0) {
            outcome.hung = true;
            return outcome;
        }
        const auto deadline = Clock::now() + time_limit;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                outcome.hung = true;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        if (!outcome.hung) {
            outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
            outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        outcome.report = read_file(report);
        outcome.errors = read_file(errors);
        outcome.main_reached = fs::exists(main_mark);
        return outcome;
    }

    // The lowest limit, to 1 MiB, at which the program's main begins.
    std::size_t lowest_starting_limit() {
        std::size_t fails = 16 * mib;     // far too little for any build of the program
        std::size_t starts = 8192 * mib;  // enough for it to run
        while (starts - fails > mib) {
            const std::size_t middle = fails + (starts - fails) / 2 / mib * mib;
            (run(middle).main_reached ? starts : fails) = middle;
        }
        return starts;
    }

  private:
    fs::path m_directory;
    test::PictureServer m_pictures{
        "image/svg+xml",
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
        "<rect width='200' height='200' fill='rgb(0,0,255)'/></svg>"};
};

TEST_F(AddressSpaceLimits, EveryLimitAtWhichTheLibrariesMapEndsInARunOrAFatalReport) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow "
                    "memory: no build with it starts under an address-space limit";
#else
    const std::size_t lowest = lowest_starting_limit();
    RecordProperty("lowest_starting_limit_mib", static_cast<int>(lowest / mib));
    ASSERT_FALSE(run(lowest - mib).main_reached) << "the bisection found no edge";

    // Finely over the first 64 MiB above that limit, where the toolkit and its threads
    // start, then coarsely up to where the web engine starts with the first picture.
    std::vector<std::size_t> above_mib;
    for (std::size_t step = 0; step <= 64; step += 4) above_mib.push_back(step);
    above_mib.insert(above_mib.end(), {96, 128, 192, 256, 512, 1024, 1536, 2048, 3072});

    int ran = 0;
    int reported = 0;
    for (const std::size_t above : above_mib) {
        const std::size_t limit = lowest + above * mib;
        SCOPED_TRACE("limit " + std::to_string(limit / mib) + " MiB (" + std::to_string(above) +
                     " MiB above the lowest)");
        const Outcome outcome = run(limit);
        EXPECT_TRUE(outcome.ran() || outcome.fatal_report()) << outcome.describe();
        ran += outcome.ran();
        reported += outcome.fatal_report();
    }
    RecordProperty("limits_run", ran);
    RecordProperty("limits_reported", reported);
    EXPECT_GT(reported, 0) << "the table starts where the program cannot run";
    EXPECT_GT(ran, 0) << "the table reaches where the program runs";
#endif
}

}  // namespace
}  // namespace pricelookup::app
