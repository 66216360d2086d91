/*
 * Merges the environment, creates a pipe for the child's standard output and opens a log file for
 * its standard error, then spawns the child directly from the given path. numbers_after buffers
 * the pipe and reads it line by line under one deadline. The destructor stops the child by
 * escalating from SIGTERM to SIGKILL, then removes the log.
 */
#pragma once

// A program that preview_on_screen_bench starts: its standard output on a pipe, read
// line by line, its standard error in a log file shown when something goes wrong. It
// is ended (SIGTERM, then SIGKILL after 5 s) when the object goes.
//   ChildProcess child({"/path/program"}, {{"NAME", "value"}});
//   child.numbers_after("button", 30s)  -> {612, 230} for a line "button 612 230"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The process's own environment, the base of the child's.
extern char** environ;

namespace pricelookup::bench {

using namespace std::chrono_literals;

class ChildProcess {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts argv[0] with the environment of this process and `env` over it.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& env) {
        // A map, so that a name in `env` replaces the inherited entry instead of adding a second
        // one; entries without '=' are dropped.
        std::map<std::string, std::string> merged;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [name, value] : env) merged[name] = value;
        std::vector<std::string> env_strings;
        for (const auto& [name, value] : merged) env_strings.push_back(name + "=" + value);
        std::vector<char*> env_pointers;
        // These pointers stay valid because env_strings is not changed after this loop.
        for (std::string& s : env_strings) env_pointers.push_back(s.data());
        env_pointers.push_back(nullptr);
        std::vector<std::string> args = argv;
        std::vector<char*> arg_pointers;
        for (std::string& s : args) arg_pointers.push_back(s.data());
        arg_pointers.push_back(nullptr);

        int out[2];
        // Close-on-exec keeps the read end out of the child; the write end reaches it only through
        // the dup2 onto standard output, which clears the flag on that copy.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // The process id and the counter keep the names apart, e.g. "preview-bench-4321-2.log" for
        // this process's second child.
        m_log = std::filesystem::temp_directory_path() /
                ("preview-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count) +
                 ".log");
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_started = Clock::now();
        // posix_spawn does not search PATH, so argv[0] must name the file itself.
        const int error = posix_spawn(&m_pid, arg_pointers[0], &actions, nullptr,
                                      arg_pointers.data(), env_pointers.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // With the write end closed here, the child holds every writer, so a read of 0 means its
        // output has closed.
        m_out = out[0];
        if (error != 0)
            throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            // Up to 500 checks 10 ms apart, about 5 s, for the child to end on SIGTERM.
            for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            // Still running: SIGKILL, then a blocking wait so that no zombie is left.
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        ::close(m_out);
        std::error_code ignored;
        std::filesystem::remove(m_log, ignored);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point started() const { return m_started; }

    // The next line the program writes that starts with `word`, its words after it.
    std::vector<int> numbers_after(const std::string& word, std::chrono::milliseconds timeout) {
        // One deadline for the whole call, so lines skipped for other words count against the
        // timeout.
        const auto deadline = Clock::now() + timeout;
        while (true) {
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::istringstream line(m_buffer.substr(0, newline));
                m_buffer.erase(0, newline + 1);
                std::string first;
                line >> first;
                // A line starting with another word is dropped, not kept for a later call.
                if (first != word) continue;
                std::vector<int> numbers;
                // Stops at the first word that is not an integer: "button 612 x 230" gives {612}.
                for (int n; line >> n;) numbers.push_back(n);
                return numbers;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd readable{m_out, POLLIN, 0};
            // A spent deadline, a poll timeout and a poll error all end the wait with the log's
            // tail.
            if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                throw std::runtime_error("no \"" + word + "\" from the program; its errors:\n" +
                                         log_tail());
            }
            char chunk[4096];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0) throw std::runtime_error("the program ended; its errors:\n" + log_tail());
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

  private:
    // The last ten lines of the error log, or all of them when there are fewer.
    std::string log_tail() const {
        std::ifstream in(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::string tail;
        for (std::size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i) {
            tail += lines[i] + "\n";
        }
        return tail;
    }

    // Shared by every instance, it numbers the log files within this process.
    static inline int s_count = 0;
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    std::filesystem::path m_log;
    Clock::time_point m_started;
};

}  // namespace pricelookup::bench
