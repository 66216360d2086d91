/*
 * Starts the catalogue program as a child process with standard output on a pipe and standard
 * error in a temporary file, then reads one line from the pipe. A line that begins "listening on "
 * and ends in a newline gives the port after its last colon; otherwise the port stays 0 and
 * ready() is false. stop() signals the child, and wait() drains the rest of the output, reaps the
 * child and caches the Exit, so later calls return that same Exit without touching the child
 * again. The destructor kills a child that was never reaped, closes the pipe and deletes the file.
 */
#include "tests/catalogue/catalogue_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/report_file.h"

namespace pricelookup::test {

CatalogueProcess::CatalogueProcess(std::vector<std::string> arguments) {
    // mkstemp overwrites the X's in place, so the template must be a writable array and the real
    // path is copied from it afterwards.
    char stderr_template[] = "/tmp/catalogue-stderr-XXXXXX";
    const int stderr_fd = ::mkstemp(stderr_template);
    if (stderr_fd < 0) throw std::runtime_error("mkstemp failed");
    m_stderr_path = stderr_template;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

    // Another build's catalogue may be tried with the same tests.
    const char* program = std::getenv("PRICELOOKUP_CATALOGUE_PROGRAM");
    // An unset or empty variable both fall back to the built-in program path.
    std::vector<std::string> argv_text = {program && *program ? program : CATALOGUE_PROGRAM};
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of argv_text, so argv_text must stay alive until execv.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(stderr_fd, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(stderr_fd);
    m_stdout = out[0];

    // The ready line, or the end of standard output when the catalogue gives up.
    const std::string prefix = "listening on ";
    char c = 0;
    // One byte at a time stops exactly at the first newline, so the constructor returns while the
    // server keeps running instead of waiting for more output.
    while (::read(m_stdout, &c, 1) == 1) {
        m_stdout_text.push_back(c);
        if (c == '\n') break;
    }
    if (m_stdout_text.starts_with(prefix) && m_stdout_text.ends_with('\n')) {
        const std::size_t colon = m_stdout_text.rfind(':');
        m_port = std::atoi(m_stdout_text.c_str() + colon + 1);
    }
}

CatalogueProcess::~CatalogueProcess() {
    if (!m_exit) stop(SIGKILL);
    ::close(m_stdout);
    ::unlink(m_stderr_path.c_str());
}

Exit CatalogueProcess::stop(int signal) {
    // Once the child is reaped its pid may belong to another process, so no signal is sent then.
    if (!m_exit) ::kill(m_pid, signal);
    return wait();
}

Exit CatalogueProcess::wait() {
    if (m_exit) return *m_exit;
    char buffer[4096];
    // Output is drained before waitpid so that a child blocked on a full pipe can still finish.
    for (ssize_t n; (n = ::read(m_stdout, buffer, sizeof buffer)) > 0;) {
        m_stdout_text.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    Exit exit;
    // A child ended by a signal keeps code -1 and gets only the signal number.
    if (WIFEXITED(status)) exit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit.signal = WTERMSIG(status);
    exit.stdout_text = m_stdout_text;
    exit.stderr_text = stderr_text();
    m_exit = exit;
    return exit;
}

std::string CatalogueProcess::stderr_text() const {
    return read_file(m_stderr_path);
}

Exit run_catalogue(std::vector<std::string> arguments) {
    CatalogueProcess process(std::move(arguments));
    // A catalogue that is not ready has already ended or closed its output, so it is only waited
    // for.
    if (process.ready()) return process.stop(SIGTERM);
    return process.wait();
}

}  // namespace pricelookup::test
