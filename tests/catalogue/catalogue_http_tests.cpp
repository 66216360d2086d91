// The sample catalogue as an HTTP server that browsers, caches and load tools meet:
// the real program on port 0, spoken to over loopback sockets. Half-closing clients,
// bursts, content negotiation, Date and validators, kept connections, huge heads and
// thousands of slow connections.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/http_date.h"
#include "tests/catalogue/catalogue_process.h"
#include "tests/catalogue/raw_http.h"

namespace pricelookup::catalogue {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::CatalogueProcess;
using test::RawResponse;

// One search results page, used as the typical large answer throughout the tests.
const std::string search_target = "/index.php?c=SearchList&keyword=Pro&page=1";

// Gives the placeholder "(none)" for an absent header, so that absence compares as an ordinary
// string.
std::string header(const RawResponse& response, const std::string& name) {
    const auto found = response.headers.find(name);
    return found == response.headers.end() ? "(none)" : found->second;
}

// "GET target HTTP/1.0" with a Host and `fields` (each ending in CR LF).
std::string request(const std::string& target, const std::string& fields = "",
                    const std::string& method = "GET", const std::string& version = "HTTP/1.0") {
    return method + " " + target + " " + version + "\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

// A process's resident memory now (VmRSS), in KiB.
long rss_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // stol skips the spaces after "VmRSS:" and stops at " kB"; a process with no such line
        // gives -1.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

int open_nonblocking(int port) {
    // A non-blocking connect normally returns before the handshake ends, so its result is ignored
    // and callers watch for POLLOUT.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return fd;
}

// Raises this process's descriptor limit to its hard limit, which the catalogue
// started after it inherits; gives the limit now in force.
rlim_t raise_descriptor_limit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The limit is read again after setting it, so the value returned is the one really in force,
    // even if setrlimit refused.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

class CatalogueHttp : public testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh catalogue on a port the system picks; if it never becomes ready,
        // its stderr is shown.
        m_server =
            std::make_unique<CatalogueProcess>(std::vector<std::string>{"--listen", "127.0.0.1:0"});
        ASSERT_TRUE(m_server->ready()) << m_server->wait().stderr_text;
    }
    int port() const { return m_server->port(); }
    std::unique_ptr<CatalogueProcess> m_server;
};

TEST_F(CatalogueHttp, AClientThatHalfClosesAfterItsRequestGetsTheWholeAnswer) {
    // The reference answer from a normal exchange; more than 10,000 bytes, so it takes several
    // writes to send.
    const std::string expected_body = test::raw_exchange(port(), request(search_target)).body;
    ASSERT_GT(expected_body.size(), 10'000u);
    constexpr int tries = 10;
    for (int i = 0; i < tries; ++i) {
        SCOPED_TRACE("try " + std::to_string(i));
        const int fd = test::connect_loopback(port());
        ASSERT_GE(fd, 0);
        const std::string head = request(search_target);
        ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(head.size()));
        ::shutdown(fd, SHUT_WR);  // as `nc -N` and many scripts do
        std::string bytes;
        char buffer[8192];
        // Reads until the server closes, which is the only end a half-closed HTTP/1.0 client sees.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        const RawResponse response = test::parse_response(bytes);
        EXPECT_EQ(response.status_line, "HTTP/1.1 200 OK");
        EXPECT_EQ(response.body.size(), expected_body.size());
        EXPECT_TRUE(response.body == expected_body);
    }
    // The log says what was sent: every answer whole.
    const std::string log = m_server->stop(SIGTERM).stderr_text;
    // The server's log line for each answer ends in the byte count. Expecting tries + 1 lines
    // covers the reference request as well.
    const std::string line =
        "\"GET " + search_target + " HTTP/1.0\" 200 " + std::to_string(expected_body.size()) + "\n";
    std::size_t count = 0;
    for (std::size_t at = 0; (at = log.find(line, at)) != std::string::npos; at += line.size())
        ++count;
    EXPECT_EQ(count, tries + 1u) << log;
}

TEST_F(CatalogueHttp, ABurstOf256ConnectionsIsQueuedNotDropped) {
    constexpr int burst = 256;
    std::ifstream somaxconn("/proc/sys/net/core/somaxconn");
    int system_backlog = 0;
    somaxconn >> system_backlog;
    // The kernel caps a listen queue at somaxconn, so a smaller setting could not hold the burst.
    if (system_backlog < burst) GTEST_SKIP() << "net.core.somaxconn is " << system_backlog;
    // The catalogue stopped: every connection has to wait in its listen queue.
    ASSERT_EQ(::kill(m_server->pid(), SIGSTOP), 0);
    std::vector<int> fds;
    for (int i = 0; i < burst; ++i) fds.push_back(open_nonblocking(port()));
    std::vector<pollfd> watch;
    for (const int fd : fds) watch.push_back({fd, POLLOUT, 0});
    int connected = 0;
    const auto deadline = Clock::now() + 2s;
    while (connected < burst && Clock::now() < deadline) {
        ::poll(watch.data(), watch.size(), 100);
        connected = 0;
        for (pollfd& w : watch) {
            // A socket that became writable has finished connecting. Clearing its events keeps it
            // counted on later passes while poll ignores it.
            if (w.revents & POLLOUT) w.events = 0;
            if (w.events == 0) ++connected;
        }
    }
    EXPECT_EQ(connected, burst) << "connections the listen queue took while the server was stopped";
    const std::string head = request(search_target);
    // The requests are sent while the server is still stopped, so they wait in the socket buffers
    // for it.
    for (const int fd : fds) ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    ASSERT_EQ(::kill(m_server->pid(), SIGCONT), 0);

    std::vector<std::string> bytes(fds.size());
    std::vector<bool> done(fds.size(), false);
    const auto end = Clock::now() + 30s;
    // Each pass watches only the sockets that are still open; a socket with events 0 is skipped.
    for (std::size_t open = fds.size(); open > 0 && Clock::now() < end;) {
        for (std::size_t i = 0; i < fds.size(); ++i)
            watch[i] = {fds[i], static_cast<short>(done[i] ? 0 : POLLIN), 0};
        ::poll(watch.data(), watch.size(), 100);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (done[i] || !(watch[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[16384];
            const ssize_t n = ::recv(fds[i], buffer, sizeof buffer, 0);
            if (n > 0) {
                bytes[i].append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                done[i] = true;
                --open;
            }
        }
    }
    int whole = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        ::close(fds[i]);
        const RawResponse response = test::parse_response(bytes[i]);
        // An answer counts as whole only when its body is exactly as long as its Content-Length.
        if (response.status_line == "HTTP/1.1 200 OK" &&
            header(response, "content-length") != "(none)" &&
            response.body.size() == std::stoul(header(response, "content-length"))) {
            ++whole;
        }
    }
    EXPECT_EQ(whole, burst) << "whole answers";
}

// q=0 refuses a coding. "gzip, deflate, br" is answered with br, and "*;q=0" forbids every coding,
// which leaves the answer uncoded.
TEST_F(CatalogueHttp, AnswersAreCodedAsTheClientAcceptsAndSayTheyVary) {
    const struct {
        const char* accept_encoding;  // nullptr: none sent, as the program's fetch
        const char* content_encoding;
    } cases[] = {
        {nullptr, "(none)"},         {"gzip", "gzip"},
        {"gzip;q=0", "(none)"},      {"br;q=0, gzip;q=1", "gzip"},
        {"gzip, deflate, br", "br"}, {"*;q=0", "(none)"},
        {"identity", "(none)"},
    };
    // A page, an image and a 404 answer, so that error answers are negotiated as well.
    for (const std::string& target :
         {search_target, std::string("/images/1001.svg"), std::string("/missing")}) {
        for (const auto& c : cases) {
            const std::string fields =
                c.accept_encoding ? std::string("Accept-Encoding: ") + c.accept_encoding + "\r\n"
                                  : "";
            const RawResponse response = test::raw_exchange(port(), request(target, fields));
            const std::string name =
                target + " with " + (c.accept_encoding ? c.accept_encoding : "nothing");
            EXPECT_EQ(header(response, "content-encoding"), c.content_encoding) << name;
            EXPECT_EQ(header(response, "vary"), "Accept-Encoding") << name;
            // The length must be that of the coded body as sent.
            EXPECT_EQ(header(response, "content-length"), std::to_string(response.body.size()))
                << name;
        }
    }
}

TEST_F(CatalogueHttp, EveryAnswerHasTheDateAndOversizedHeadsAreRefused) {
    const std::string lines_101 = [] {
        // Builds 101 short header fields, e.g. "X-0: a" through "X-100: a".
        std::string text;
        for (int i = 0; i < 101; ++i) text += "X-" + std::to_string(i) + ": a\r\n";
        return text;
    }();
    const struct {
        const char* name;
        std::string request;
        const char* status_line;
    } cases[] = {
        {"search", request(search_target), "HTTP/1.1 200 OK"},
        {"missing page", request("/missing"), "HTTP/1.1 404 Not Found"},
        {"HEAD", request("/", "", "HEAD"), "HTTP/1.1 200 OK"},
        {"POST", request("/", "", "POST"), "HTTP/1.1 405 Method Not Allowed"},
        {"2 GiB body", request("/", "Content-Length: 2147483648\r\n"),
         "HTTP/1.1 413 Payload Too Large"},
        {"101 header lines", request("/", lines_101),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a 1 MB header", request("/", "X: " + std::string(1 << 20, 'a') + "\r\n"),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a 1 MB request line", request("/" + std::string(1 << 20, 'a')),
         "HTTP/1.1 414 URI Too Long"},
        {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"a bad field", "GET / HTTP/1.1\r\nHost a\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        // The Date header has one-second resolution, so it must fall between the times read before
        // and after the exchange.
        const std::time_t before = std::time(nullptr);
        const RawResponse response = test::raw_exchange(port(), c.request);
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(response.status_line, c.status_line) << c.name;
        EXPECT_TRUE(response.complete) << c.name;
        const std::optional<std::time_t> date = parse_http_date(header(response, "date"));
        ASSERT_TRUE(date) << c.name << ": " << header(response, "date");
        EXPECT_GE(*date, before) << c.name;
        EXPECT_LE(*date, after) << c.name;
    }
    // And it goes on serving.
    EXPECT_EQ(test::raw_get(port(), search_target).status_line, "HTTP/1.1 200 OK");
}

TEST_F(CatalogueHttp, ConditionalRequestsGetNotModifiedAndHeadMatchesGet) {
    for (const std::string& target :
         {search_target, std::string("/images/1001.svg"), std::string("/")}) {
        SCOPED_TRACE(target);
        RawResponse got = test::raw_exchange(port(), request(target));
        const std::string tag = header(got, "etag");
        const std::string modified = header(got, "last-modified");
        ASSERT_NE(tag, "(none)");
        // A weak tag starts with W/, so a leading quote shows the tag is strong.
        EXPECT_TRUE(tag.starts_with("\"")) << "a strong tag: " << tag;
        ASSERT_TRUE(parse_http_date(modified)) << modified;

        // All three must match: the exact tag, a list holding the weak form of the tag, and the
        // stored modification date itself.
        for (const std::string& condition :
             {"If-None-Match: " + tag, "If-None-Match: \"x\", W/" + tag,
              "If-Modified-Since: " + modified}) {
            const RawResponse response =
                test::raw_exchange(port(), request(target, condition + "\r\n"));
            EXPECT_EQ(response.status_line, "HTTP/1.1 304 Not Modified") << condition;
            EXPECT_EQ(response.body, "") << condition;
            EXPECT_EQ(header(response, "etag"), tag) << condition;
        }
        for (const std::string& condition :
             {std::string("If-None-Match: \"x\""),
              "If-Modified-Since: " + http_date(*parse_http_date(modified) - 1)}) {
            EXPECT_EQ(test::raw_exchange(port(), request(target, condition + "\r\n")).status_line,
                      "HTTP/1.1 200 OK")
                << condition;
        }

        RawResponse head = test::raw_exchange(port(), request(target, "", "HEAD"));
        EXPECT_EQ(head.body, "");
        // Date is dropped from both, because a second may pass between the GET and the HEAD.
        head.headers.erase("date");
        got.headers.erase("date");
        EXPECT_EQ(head.headers, got.headers);
    }
}

TEST_F(CatalogueHttp, KeepsConnectionsForHttp11AndHttp10KeepAliveThenLetsIdleOnesGo) {
    const struct {
        const char* name;
        std::string request;
        const char* connection;
    } cases[] = {
        {"HTTP/1.1", request(search_target, "", "GET", "HTTP/1.1"), "(none)"},
        {"HTTP/1.0 keep-alive", request(search_target, "Connection: keep-alive\r\n"), "keep-alive"},
        {"HEAD over HTTP/1.1", request(search_target, "", "HEAD", "HTTP/1.1"), "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = test::connect_loopback(port());
        ASSERT_GE(fd, 0);
        // Three in turn, then two sent at once.
        for (const int batch : {1, 1, 1, 2}) {
            std::string bytes;
            for (int i = 0; i < batch; ++i) bytes += c.request;
            ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(bytes.size()));
            for (int i = 0; i < batch; ++i) {
                // For HEAD the reader is told to expect no body despite Content-Length; otherwise
                // it would wait for bytes that never come.
                const RawResponse response = test::read_response(fd, c.request.starts_with("HEAD"));
                EXPECT_TRUE(response.complete);
                EXPECT_EQ(response.status_line, "HTTP/1.1 200 OK");
                EXPECT_EQ(header(response, "connection"), c.connection);
            }
        }
        ::close(fd);
    }
    // A kept connection that asks nothing more is let go within seconds.
    const int fd = test::connect_loopback(port());
    const std::string first = request("/", "", "GET", "HTTP/1.1");
    ::send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(test::read_response(fd).complete);
    const auto idle_from = Clock::now();
    char byte = 0;
    // A return of 0 from recv means the server closed the idle connection; the time this took must
    // be between 4 and 8 seconds.
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the server closes it";
    const auto idle = Clock::now() - idle_from;
    EXPECT_GE(idle, 4s);
    EXPECT_LT(idle, 8s);
    ::close(fd);
}

// 50 clients at once, each sending a head of a million short lines as fast as the
// catalogue takes it.
TEST(CatalogueUnderHugeHeads, AMillionHeaderLinesAreRefusedAndTheMemoryGivenBack) {
    // In a build with AddressSanitizer its allocator holds freed memory back in a
    // quarantine and keeps its own pools; the catalogue started here runs without
    // either, so that its memory shows what the server itself keeps. Other builds
    // ignore the setting.
    ::setenv("ASAN_OPTIONS", "quarantine_size_mb=0:allocator_release_to_os_interval_ms=0", 1);
    CatalogueProcess server({"--listen", "127.0.0.1:0"});
    ::unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(server.ready()) << server.wait().stderr_text;
    const auto port = [&server] { return server.port(); };
    constexpr int clients = 50;
    constexpr std::size_t lines = 1'000'000;
    std::string chunk;
    // 8,192 lines of 8 bytes, so 65,536 bytes per send. 123 sends take a client past a million
    // lines, 1,007,616 of them.
    for (std::size_t i = 0; i < 8192; ++i) chunk += "X-a: b\r\n";  // 64 KiB
    // Lets the server settle before the baseline is read.
    std::this_thread::sleep_for(200ms);
    const long before = rss_kib(server.pid());
    ASSERT_GT(before, 0);
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&] {
            const int fd = test::connect_loopback(port());
            if (fd < 0) return;
            // Once the server stops reading, a send blocks at most 5 s and then fails, which ends
            // the loop instead of hanging the thread.
            const timeval guard{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
            const std::string start = "GET / HTTP/1.1\r\nHost: a\r\n";
            ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            for (std::size_t sent = 0; sent < lines; sent += 8192) {
                if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
            }
            ::send(fd, "\r\n", 2, MSG_NOSIGNAL);
            // Reads one byte less than the buffer, so the zeroed last byte ends the string.
            char buffer[256] = {};
            if (::recv(fd, buffer, sizeof buffer - 1, 0) > 0 &&
                std::string(buffer).starts_with("HTTP/1.1 431 ")) {
                ++refused;
            }
            ::close(fd);
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(refused, clients);
    // Gives the server a second to release memory before the second reading.
    std::this_thread::sleep_for(1s);
    const long after = rss_kib(server.pid());
    // A few MiB: the allocators' own pools (and the sanitizer's shadow memory) stay.
    EXPECT_LT(after - before, 8L * 1024) << "KiB before " << before << ", after " << after;
    std::printf("RSS %ld KiB before, %ld KiB after\n", before, after);
    EXPECT_EQ(test::raw_get(port(), search_target).status_line, "HTTP/1.1 200 OK");
}

// Connections that each send their request head a byte every 0.5 s, as many as the
// test's descriptors allow up to 2,000, while another client asks for pages.
TEST(CatalogueUnderSlowConnections, TwoThousandDrippingHeadsHoldUpNoOtherRequest) {
    constexpr int slow = 2000;
    const rlim_t limit = raise_descriptor_limit();
    // Leaves 200 descriptors for the test's own needs beyond the slow connections.
    if (limit < slow + 200) GTEST_SKIP() << "descriptor limit " << limit << " even when raised";
    CatalogueProcess server({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(server.ready()) << server.wait().stderr_text;

    // The head ends in "X-Slow: \r\n". The drip sends all of it but the final CR LF, then 'a'
    // forever, so the field value never ends.
    const std::string head = request(search_target, "X-Slow: ");
    std::vector<int> fds;
    for (int i = 0; i < slow; ++i) fds.push_back(open_nonblocking(server.port()));
    std::atomic<bool> stop = false;
    std::atomic<int> closed_by_server = 0;
    std::thread drip([&] {
        std::vector<std::size_t> sent(fds.size(), 0);
        std::vector<bool> closed(fds.size(), false);
        while (!stop) {
            // Each connection sends its next byte every 0.5 s, spread over the interval.
            for (std::size_t i = 0; i < fds.size() && !stop; ++i) {
                if (closed[i]) continue;
                const char byte = sent[i] < head.size() - 2 ? head[sent[i]] : 'a';
                const ssize_t n = ::send(fds[i], &byte, 1, MSG_NOSIGNAL);
                if (n == 1) ++sent[i];
                // EAGAIN means a full send buffer, and ENOTCONN a connect still in progress; any
                // other error means the server closed the connection.
                if (n < 0 && errno != EAGAIN && errno != ENOTCONN) {
                    closed[i] = true;
                    ++closed_by_server;
                }
                // Twenty sleeps of 25 ms in each sweep over 2,000 connections make about 0.5 s per
                // sweep.
                if (i % 100 == 99) std::this_thread::sleep_for(25ms);
            }
        }
    });
    std::this_thread::sleep_for(2s);  // every connection open and dripping
    std::vector<double> taken_ms;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        const RawResponse response = test::raw_get(server.port(), search_target);
        taken_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        EXPECT_EQ(response.status_line, "HTTP/1.1 200 OK");
        EXPECT_GT(response.body.size(), 10'000u);
        // Once a request is held up, the result is already known.
        if (taken_ms.back() > 1000.0) break;  // held up: no need to wait for more
    }
    stop = true;
    drip.join();
    for (const int fd : fds) ::close(fd);
    std::sort(taken_ms.begin(), taken_ms.end());
    // For an odd count of timings this is the middle one; for an even count it is the upper of the
    // two middle ones.
    RecordProperty("median_ms", std::to_string(taken_ms[taken_ms.size() / 2]));
    RecordProperty("max_ms", std::to_string(taken_ms.back()));
    std::printf("answered in %.1f ms (median), %.1f ms (slowest of %zu)\n",
                taken_ms[taken_ms.size() / 2], taken_ms.back(), taken_ms.size());
    // Before, every request waited for the whole hold (10 s); the program's own
    // bound is a second.
    EXPECT_LT(taken_ms.back(), 1000.0);
    // Any connection the server closed while it was dripping counts here.
    EXPECT_EQ(closed_by_server, 0) << "slow connections are let go only after their bound";
}

}  // namespace
}  // namespace pricelookup::catalogue
