/*
 * Speaks HTTP to a local server over plain sockets for tests. connect_loopback opens a connection
 * with a 30-second read timeout. raw_exchange sends one request and collects everything until the
 * peer closes. read_response takes a single response off a connection that stays open, stopping
 * after the head and the Content-Length body. Both hand their bytes to parse_response, which
 * splits out the status line, lower-cased header names and the body. raw_get builds a minimal
 * HTTP/1.0 GET for raw_exchange.
 */
#include "tests/catalogue/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace pricelookup::test {

int connect_loopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // With this receive timeout, a stalled server makes recv fail instead of blocking forever;
    // sends carry no such limit.
    timeval guard{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

RawResponse raw_exchange(int port, const std::string& request) {
    RawResponse response;
    const int fd = connect_loopback(port);
    if (fd < 0) return response;
    // MSG_NOSIGNAL keeps a peer that has already closed from raising SIGPIPE in the test process.
    // A short send counts as failure and returns an empty, incomplete response.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return response;
    }
    std::string bytes;
    char buffer[8192];
    ssize_t n = 0;
    // The loop ends on an orderly close (0) or on an error, the timeout included; only the close
    // marks the response complete.
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    response = parse_response(bytes);
    response.complete = n == 0;
    return response;
}

RawResponse read_response(int fd, bool head_only) {
    std::string bytes;
    char c = 0;
    while (!bytes.ends_with("\r\n\r\n") && ::recv(fd, &c, 1, 0) == 1) bytes.push_back(c);
    RawResponse response = parse_response(bytes);
    // Without a full head, the partial result goes back with complete still false.
    if (!bytes.ends_with("\r\n\r\n")) return response;
    const auto length = response.headers.find("content-length");
    // A HEAD or 304 answer may carry Content-Length with no body; waiting for those bytes would
    // block until the timeout.
    const bool bodiless = head_only || response.status_line.find(" 304 ") != std::string::npos;
    std::size_t wanted =
        bodiless || length == response.headers.end() ? 0 : std::stoul(length->second);
    char buffer[8192];
    while (wanted > 0) {
        // Each read asks for no more than what is left of the body, so a following response stays
        // in the socket.
        const ssize_t n = ::recv(fd, buffer, std::min(wanted, sizeof buffer), 0);
        if (n <= 0) return response;
        response.body.append(buffer, static_cast<std::size_t>(n));
        wanted -= static_cast<std::size_t>(n);
    }
    response.complete = true;
    return response;
}

// Without a blank line, the whole input counts as the head and the body is empty. Header lines
// without a colon are skipped, and spaces after the colon are dropped. A repeated name keeps its
// last value.
RawResponse parse_response(const std::string& bytes) {
    RawResponse response;
    const std::size_t head_end = bytes.find("\r\n\r\n");
    const std::string head = bytes.substr(0, head_end);
    response.body = head_end == std::string::npos ? "" : bytes.substr(head_end + 4);
    std::size_t line_end = head.find("\r\n");
    response.status_line = head.substr(0, line_end);
    while (line_end != std::string::npos) {
        // line_end is the CRLF that ended the previous line. When the next find gives npos, substr
        // takes the rest of the head as the last line.
        const std::size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const std::string line = head.substr(start, line_end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t value_start = colon + 1;
        while (value_start < line.size() && line[value_start] == ' ') ++value_start;
        response.headers[name] = line.substr(value_start);
    }
    return response;
}

RawResponse raw_get(int port, const std::string& target) {
    return raw_exchange(port, "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\n\r\n");
}

}  // namespace pricelookup::test
