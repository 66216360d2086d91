/*
 * Starts child processes for tests through posix_spawnp, with an explicit argument list and
 * environment, and waits for them with a time limit. environment_with builds that environment from
 * this process's environ with the requested changes applied. start_child copies the arguments and
 * variables into char* arrays and adds the working directory and standard error file as spawn
 * actions. wait_for_exit polls the child every 20 ms and kills it once the deadline passes.
 * make_runtime_directory creates an owner-only directory under a given parent.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace pricelookup::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The text before the first '='. With no '=', find gives npos and the whole string is the name, so
// "DISPLAY" and "DISPLAY=:0" share the name DISPLAY.
std::string name_of(const std::string& variable) {
    return variable.substr(0, variable.find('='));
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string variable(*e);
        // An inherited variable is dropped when any change names it, whether that change sets the
        // variable or removes it.
        bool changed = false;
        for (const std::string& change : changes)
            changed = changed || name_of(change) == name_of(variable);
        if (!changed) environment.push_back(variable);
    }
    for (const std::string& change : changes) {
        // Only "NAME=value" changes are added back, so a bare name ends up removed: {"LANG=C",
        // "DISPLAY"} leaves LANG once, with value C, and no DISPLAY.
        if (change.find('=') != std::string::npos) environment.push_back(change);
    }
    return environment;
}

pid_t start_child(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                  const ChildOptions& options) {
    // The copies provide the mutable char* that exec-style calls take, and they stay alive until
    // posix_spawnp has returned.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = environment;
    std::vector<char*> args;
    for (auto& a : arguments) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    // Actions run in the child in the order they were added, so the chdir comes first and a
    // relative error_file path is opened inside the new directory.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
    if (!options.error_file.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.error_file.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno, and any nonzero result
    // becomes -1.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int wait_for_exit(pid_t pid, std::chrono::seconds limit) {
    if (pid < 0) return child_not_started;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so each turn of the loop checks
    // the deadline and then sleeps 20 ms.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The blocking waitpid after SIGKILL reaps the killed child, so no zombie is left
            // behind.
            waitpid(pid, &status, 0);
            return child_killed_after_limit;
        }
        std::this_thread::sleep_for(20ms);
    }
    // A normal exit gives 0 to 255. A death by signal gives child_killed_by_signal minus the
    // signal number, so SIGSEGV (11) gives -3011.
    return WIFEXITED(status) ? WEXITSTATUS(status) : child_killed_by_signal - WTERMSIG(status);
}

fs::path make_runtime_directory(const fs::path& parent) {
    const fs::path runtime = parent / "runtime";
    fs::create_directories(runtime);
    // replace sets the mode to exactly owner read, write and execute (0700), whatever the umask
    // would have left for group and others.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    return runtime;
}

}  // namespace pricelookup::test
