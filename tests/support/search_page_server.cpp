#include "tests/support/search_page_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::test {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a '%' followed by two hex digits is decoded; anything else, '+' included, is copied
        // unchanged. So "%C4%E3a" gives the bytes 0xC4, 0xE3 and 'a'.
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
            hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of `key` in the query of `target`, "" when absent.
std::string query_value(std::string_view target, std::string_view key) {
    const std::size_t query = target.find('?');
    if (query == std::string_view::npos) return {};
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        // The key must be followed by '=', so "keywords=x" does not match "keyword". The first
        // matching pair wins, and its value is returned still encoded.
        if (pair.substr(0, key.size()) == key && pair.size() > key.size() &&
            pair[key.size()] == '=') {
            return std::string(pair.substr(key.size() + 1));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return {};
}

}  // namespace

SearchPageServer::SearchPageServer(int entries, std::string slow_keyword,
                                   std::chrono::milliseconds slow_delay)
    : m_entries(entries), m_slow_keyword(std::move(slow_keyword)), m_slow_delay(slow_delay) {
    m_listener = open_loopback_listener(16, m_port);
    // The listener is closed here because a constructor that throws runs no destructor.
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listener);
        throw std::runtime_error("search page server: pipe failed");
    }
    m_thread = std::thread([this] { serve(); });
}

SearchPageServer::~SearchPageServer() {
    const char wake = 'x';
    [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &wake, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string SearchPageServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<SearchPageServer::Request> SearchPageServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<SearchPageServer::Request> SearchPageServer::wait_for_requests(
    std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
    return m_requests;
}

std::string SearchPageServer::entry_name(std::string_view keyword, std::string_view page, int i) {
    return std::string(keyword) + " p" + std::string(page) + " #" + std::to_string(i);
}

std::string SearchPageServer::page_for(std::string_view keyword, std::string_view page) const {
    std::string body = "<html><head><title>catalogue</title></head><body>\r\n";
    for (int i = 1; i <= m_entries; ++i) {
        Entry entry;
        entry.name = entry_name(keyword, page, i);
        // Prices count up from 101; the other fields keep Entry's defaults.
        entry.price = std::to_string(100 + i);
        body += entry_markup(entry);
    }
    return body + "</body></html>\r\n";
}

void SearchPageServer::serve() {
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno == EINTR) continue;
        // The wake pipe is checked first, so shutdown wins over a waiting connection.
        if ((fds[1].revents & POLLIN) != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void SearchPageServer::answer(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd fd{connection, POLLIN, 0};
        // A head that stalls for 5 s or ends early drops the connection without recording it.
        if (::poll(&fd, 1, 5000) <= 0) return;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    Request request;
    request.arrived = Clock::now();
    // The target lies between the first two spaces of the request line: "GET /s?keyword=tv&page=2
    // HTTP/1.0" gives "/s?keyword=tv&page=2".
    const std::size_t target_start = head.find(' ') + 1;
    request.target = head.substr(target_start, head.find(' ', target_start) - target_start);
    request.keyword = percent_decoded(query_value(request.target, "keyword"));
    request.page = query_value(request.target, "page");
    const std::size_t index = [&] {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        return m_requests.size() - 1;
    }();
    // Recording the request before the slow delay lets wait_for_requests see it while it is still
    // unanswered.
    m_arrived.notify_all();

    // The decoded keyword is what is compared. The delay waits on the wake pipe, so a shutdown
    // ends it early.
    if (request.keyword == m_slow_keyword) {
        pollfd wake{m_wake[0], POLLIN, 0};
        ::poll(&wake, 1, static_cast<int>(m_slow_delay.count()));
    }
    const std::string body = page_for(request.keyword, request.page);
    const std::string response =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // `answered` is stamped after send_all returns, whether or not the client took every byte.
    send_all(connection, response);
    {
        const std::lock_guard lock(m_mutex);
        m_requests[index].answered = Clock::now();
    }
    // Notifies again, so waiters see the updated `answered` time.
    m_arrived.notify_all();
}

}  // namespace pricelookup::test
