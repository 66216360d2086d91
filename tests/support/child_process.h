#pragma once

// Child processes of a test: the real program, its driver build or a helper, started
// with an environment of the test's making and waited for with a bound, so that a
// program that hangs fails the test instead of holding it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pricelookup::test {

// This process's environment with `changes` made: "NAME=value" sets NAME (replacing
// the inherited value), a bare "NAME" removes it.
//   environment_with({"LANG=C", "DISPLAY"})  // LANG set to C, no DISPLAY
std::vector<std::string> environment_with(const std::vector<std::string>& changes);

// Where a child runs and where its standard error goes; empty keeps the test's own.
struct ChildOptions {
    std::filesystem::path directory;
    std::filesystem::path error_file;  // truncated first
};

// Options that send standard error to `file` (nowhere new when it is empty).
//   start_child({program}, environment_with({}), errors_to(directory / "stderr.txt"))
inline ChildOptions errors_to(const std::filesystem::path& file) {
    ChildOptions options;
    options.error_file = file;
    return options;
}

// Starts `argv` (its first word looked up on PATH when it has no slash) with
// `environment`; the child's id, or -1 when it could not be started.
//   const pid_t pid = start_child({PROGRAM_DRIVER}, environment_with({"A=1"}));
pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const ChildOptions& options = {});

// What wait_for_exit gives other than an exit status (0 to 255).
inline constexpr int child_not_started = -2000;         // the pid was negative
inline constexpr int child_killed_after_limit = -1000;  // still running at the limit
inline constexpr int child_killed_by_signal = -3000;    // minus the signal's number

// Waits for `pid` at most `limit`, then kills it; its exit status or one of the values
// above.
//   EXPECT_EQ(wait_for_exit(start_child({"/bin/true"}, environment_with({})), 5s), 0);
int wait_for_exit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(90));

// A runtime directory for XDG_RUNTIME_DIR, made under `parent` for the owner only, as a
// desktop session gives every program (without one the toolkit says that it made one up).
//   ::setenv("XDG_RUNTIME_DIR", make_runtime_directory(work).c_str(), 1);
std::filesystem::path make_runtime_directory(const std::filesystem::path& parent);

}  // namespace pricelookup::test
