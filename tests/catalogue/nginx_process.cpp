/*
 * Runs a private nginx as a caching reverse proxy for tests. The constructor writes a
 * configuration into a fresh temporary prefix, picks a loopback port, then forks and execs nginx
 * in the foreground as a single process. It then polls that port until a connect succeeds, the
 * child exits, or about five seconds pass. The destructor stops the child and deletes the prefix.
 * error() reads the error log out of that prefix, so a test can report why nginx never answered.
 * The object owns both the child process and the directory, which is why copying is deleted.
 */
#include "tests/catalogue/nginx_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace pricelookup::test {
namespace {

// available() checks this fixed path and execl runs it; PATH is never searched.
constexpr const char* nginx_program = "/usr/sbin/nginx";

// Binding to port 0 lets the kernel choose an unused loopback port. getsockname reads the chosen
// port back before the socket is closed.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A successful TCP connect is the readiness signal; nothing is sent, and the socket is closed at
// once.
bool answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool NginxCache::available() {
    return ::access(nginx_program, X_OK) == 0;
}

NginxCache::NginxCache(int upstream_port) {
    char prefix[] = "/tmp/nginx-cache-XXXXXX";
    // mkdtemp rewrites the six X characters in place, so the array must be writable. m_prefix
    // takes the resulting name.
    if (!::mkdtemp(prefix)) throw std::runtime_error("mkdtemp failed");
    m_prefix = prefix;
    m_port = free_port();
    const std::string p = m_prefix;
    // The pid file, the error log and every temp and cache path sit under the prefix, so nginx
    // writes nothing outside it. "daemon off" keeps nginx in the forked child itself, so m_pid is
    // the process later signalled and reaped.
    std::ofstream(p + "/nginx.conf")
        << "daemon off;\n"
           "master_process off;\n"  // one process, the test's user: it writes the prefix
           "pid "
        << p
        << "/nginx.pid;\n"
           "error_log "
        << p
        << "/error.log warn;\n"
           "events { worker_connections 256; }\n"
           "http {\n"
           "  access_log off;\n"
           "  client_body_temp_path "
        << p
        << "/body;\n"
           "  proxy_temp_path "
        << p
        << "/proxy;\n"
           "  fastcgi_temp_path "
        << p
        << "/fastcgi;\n"
           "  uwsgi_temp_path "
        << p
        << "/uwsgi;\n"
           "  scgi_temp_path "
        << p
        << "/scgi;\n"
           "  proxy_cache_path "
        << p
        << "/cache keys_zone=catalogue:1m;\n"
           "  server {\n"
           "    listen 127.0.0.1:"
        << m_port
        << ";\n"
           "    location / {\n"
           "      proxy_pass http://127.0.0.1:"
        << upstream_port
        << ";\n"
           "      proxy_cache catalogue;\n"
           "      proxy_cache_valid 200 10m;\n"
           "      add_header X-Cache-Status $upstream_cache_status;\n"
           "    }\n"
           "  }\n"
           "}\n";
    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    // In the child, execl returns only on failure. _exit(127) then ends the child without running
    // destructors or atexit handlers inherited from the test process.
    if (m_pid == 0) {
        const std::string conf = p + "/nginx.conf", err = p + "/error.log";
        ::execl(nginx_program, nginx_program, "-p", p.c_str(), "-c", conf.c_str(), "-e",
                err.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to 100 polls 50 ms apart. If nginx has already exited, its pid is cleared so the
    // destructor neither signals nor waits on it, and m_ready stays false.
    for (int i = 0; i < 100 && !m_ready; ++i) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        m_ready = answers(m_port);
        if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The child is reaped before its prefix is removed. remove_all's error_code overload keeps the
// destructor from throwing when removal fails.
NginxCache::~NginxCache() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_prefix, ignored);
}

// The port is put first, so a failure message tells which instance it came from, even when the log
// is empty.
std::string NginxCache::error() const {
    std::ifstream log(m_prefix + "/error.log");
    std::ostringstream text;
    text << log.rdbuf();
    return "nginx on port " + std::to_string(m_port) + ": " + text.str();
}

}  // namespace pricelookup::test
