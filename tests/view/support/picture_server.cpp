/*
 * This is a loopback HTTP server on a port the system picks. The constructor binds and listens,
 * then starts an acceptor thread, and each accepted connection gets a thread of its own. That
 * thread reads the request head and records the target under the mutex. It picks the response set
 * for the path by serve_also, or the default one, waits the delay unless stopping, sends the
 * response and closes. The destructor sets m_stopping and wakes every poll through a pipe before
 * joining all threads. targets, count and wait_for read the recorded targets under the same mutex.
 */
#include "tests/view/support/picture_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace pricelookup::test {

namespace {

// Content-Length and Connection: close tell the client where the body ends. no-store makes each
// load ask the server again, so count sees every request.
std::string response(const std::string& content_type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + content_type +
           "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

PictureServer::PictureServer(std::string content_type, std::string body,
                             std::chrono::milliseconds delay)
    : m_response(response(content_type, body)), m_delay(delay) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    socklen_t length = sizeof address;
    // Any failed step throws. getsockname must follow bind to learn the port the system chose.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        throw std::runtime_error("picture server: cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    // The thread starts only after the port and pipe are ready, as accept_loop polls the pipe.
    m_acceptor = std::thread([this] { accept_loop(); });
}

PictureServer::~PictureServer() {
    {
        const std::lock_guard lock(m_mutex);
        // This is set under the lock, so a serve thread waiting out its delay sees it in its
        // predicate.
        m_stopping = true;
    }
    m_changed.notify_all();
    const char byte = 0;
    // The byte is never read, so the pipe stays readable and every poller sees POLLIN.
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
    // The acceptor is joined first, so m_connections stops growing before the loop over it.
    m_acceptor.join();
    for (std::thread& connection : m_connections) connection.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string PictureServer::url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(target);
}

void PictureServer::serve_also(const std::string& target, const std::string& content_type,
                               const std::string& body) {
    const std::lock_guard lock(m_mutex);
    m_responses[target] = response(content_type, body);
}

std::vector<std::string> PictureServer::targets() const {
    const std::lock_guard lock(m_mutex);
    return m_targets;
}

int PictureServer::count(std::string_view target) const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_targets.begin(), m_targets.end(), target));
}

bool PictureServer::wait_for(std::string_view target, int times,
                             std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return std::count(m_targets.begin(), m_targets.end(), target) >= times;
    });
}

void PictureServer::accept_loop() {
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds, 2, -1) < 0) continue;
        // Stopping is checked before accepting, so no new connection is taken once the pipe is
        // written.
        if ((fds[1].revents & POLLIN) != 0) return;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const std::lock_guard lock(m_mutex);
        // m_connections is guarded by the mutex; the destructor reads it only after the acceptor
        // has ended.
        m_connections.emplace_back([this, connection] { serve(connection); });
    }
}

void PictureServer::serve(int connection) {
    // Read the request head; a connection opened ahead of need and left idle ends
    // when the server stops.
    std::string request;
    char buffer[4096];
    // Reading stops at the blank line that ends the head; any body is not read.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{connection, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t head_end = request.find("\r\n\r\n");
    // If the head never completed, because the peer closed or the server stopped, nothing is
    // recorded or sent.
    if (head_end != std::string::npos) {
        // The target lies between the first two spaces, so "GET /pic/1.png?x HTTP/1.1" gives
        // "/pic/1.png?x".
        const std::size_t start = request.find(' ') + 1;
        const std::size_t end = request.find(' ', start);
        const std::string target = request.substr(start, end - start);
        std::string answer;
        {
            const std::lock_guard lock(m_mutex);
            m_targets.push_back(target);
            // The full target is recorded, but the lookup uses only the path before '?'.
            const auto own = m_responses.find(target.substr(0, target.find('?')));
            answer = own != m_responses.end() ? own->second : m_response;
        }
        m_changed.notify_all();
        std::unique_lock lock(m_mutex);
        // This returns true only when stopping came during the delay. A zero delay checks once and
        // goes on.
        const bool stopping = m_changed.wait_for(lock, m_delay, [this] { return m_stopping; });
        lock.unlock();
        if (!stopping) {
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t n =
                    ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                // A failed or closed send ends the sending; the connection is closed either way.
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
        }
    }
    ::close(connection);
}

}  // namespace pricelookup::test
