// The real window, wired as the program wires it, searching peers on 127.0.0.1 that
// try to hold the fetch: endless trailers, a page that arrives slowly, a server that
// drips, and a sample catalogue that other connections try to starve. Each case
// checks what the user saw and how long the window was blocked; each is a ctest test
// of its own (see CMakeLists.txt).

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_server.h"
#include "catalogue/embedded_products.h"
#include "catalogue/product_file.h"
#include "fetch/fetch_limits.h"
#include "gbk/gbk_text.h"
#include "tests/app/wired_window_fixture.h"
#include "tests/support/listing_pages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process_memory.h"
#include "tests/support/status_texts.h"
#include "ui/main_window.h"

namespace pricelookup::app {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::count_message;
using test::Entry;
using test::LoopbackServer;
using test::page_of;
using test::peak_rss_kib;
using test::Reply;
using test::rows_for;
using Rows = std::vector<std::vector<std::string>>;

// The program's own bounds, with room for a busy machine.
const fetch::FetchLimits fetch_limits;
constexpr auto margin = 10s;

const std::string page_start = "<html><body><ul>\n";

long long milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

class HostileFetch : public WiredWindowTest {
  protected:
    void expect_listed(const std::vector<Entry>& listed) const {
        EXPECT_EQ(rows(), rows_for(listed));
        EXPECT_EQ(part_text(0), count_message(listed.size()));
        EXPECT_EQ(part_text(1), gbk::text<"第1页">);
    }
};

std::string host_of(const LoopbackServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

// ---- The page fetch ----

TEST_F(HostileFetch, ChunkedTrailersWithoutEndKeepMemoryBoundedAndListTheEntries) {
    const std::vector<Entry> listed = test::distinct_entries(2);
    const std::string page = page_of(listed);
    char chunk_size[32];
    std::snprintf(chunk_size, sizeof chunk_size, "%zx", page.size());
    // One chunk with the entries, the last chunk, then trailer lines that never end
    // (32 MiB of them here, enough to cost hundreds of MiB when kept).
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                             std::string(chunk_size) + "\r\n" + page + "\r\n0\r\n";
    LoopbackServer server({{head, Reply::Ending::endless, std::size_t{32} << 20, {}, "T:aa\r\n"}});
    open_window(host_of(server));
    const long before = peak_rss_kib();
    ASSERT_GT(before, 0);
    const auto blocked = search();
    const long after = peak_rss_kib();
    RecordProperty("peak_rss_growth_kib", static_cast<int>(after - before));
    RecordProperty("blocked_ms", static_cast<int>(milliseconds(blocked)));
    expect_listed(listed);
    EXPECT_LT(after - before, 64L * 1024) << "KiB before " << before << ", after " << after;
    // The header cap ends it long before any time bound.
    EXPECT_LT(blocked, 5s) << milliseconds(blocked) << " ms";
}

TEST_F(HostileFetch, SlowButLivePageIsListedWhole) {
    // Twenty entries, one every 0.8 s: longer in all than the stall window.
    const std::vector<Entry> listed = test::distinct_entries(20);
    const std::string page = page_of(listed);
    std::vector<Reply::Later> later;
    for (const Entry& e : listed) later.push_back({800ms, test::entry_markup(e)});
    LoopbackServer server({{test::http_response("HTTP/1.0 200 OK",
                                                {"Content-Type: text/html; charset=gbk",
                                                 "Content-Length: " + std::to_string(page.size())},
                                                page_start),
                            Reply::Ending::close, 0, later}});
    open_window(host_of(server));
    const auto blocked = search();
    RecordProperty("blocked_ms", static_cast<int>(milliseconds(blocked)));
    expect_listed(listed);
    EXPECT_GE(blocked, 15s) << "the server's own pace";
    EXPECT_LT(blocked, fetch_limits.total_timeout);
}

TEST_F(HostileFetch, DrippingServerIsCutOffAtTheStallBound) {
    // Two entries at once, then 50 bytes a second: under 1 KiB in any 15 s.
    const std::vector<Entry> listed = test::distinct_entries(2);
    std::vector<Reply::Later> later(60, Reply::Later{1s, std::string(50, ' ')});
    LoopbackServer server({{test::http_response("HTTP/1.0 200 OK", {}, page_of(listed)),
                            Reply::Ending::close, 0, later}});
    open_window(host_of(server));
    const auto blocked = search();
    RecordProperty("blocked_ms", static_cast<int>(milliseconds(blocked)));
    expect_listed(listed);
    EXPECT_GE(blocked, fetch_limits.stall_window - 1s);
    EXPECT_LT(blocked, fetch_limits.stall_window + margin);
}

// ---- The sample catalogue under load ----

// Connections to 127.0.0.1:port that hold the server without asking it anything:
// idle ones that send nothing, slow ones that send a request head a byte at a time
// and never end it. Each one the server closes is opened again. It stops by itself
// after `duration`, and at the latest when it is destroyed.
class ConnectionLoad {
  public:
    struct Slow {
        int count;
        std::chrono::milliseconds every;
    };

    ConnectionLoad(std::uint16_t port, int idle, std::vector<Slow> slow,
                   std::chrono::seconds duration)
        : m_port(port) {
        for (int i = 0; i < idle; ++i) m_connections.push_back({-1, 0ms, {}, 0});
        for (const Slow& s : slow) {
            for (int i = 0; i < s.count; ++i) m_connections.push_back({-1, s.every, {}, 0});
        }
        for (Connection& c : m_connections) open(c);
        m_thread = std::thread([this, duration] { run(Clock::now() + duration); });
    }
    ~ConnectionLoad() {
        m_stop = true;
        m_thread.join();
        for (const Connection& c : m_connections) {
            if (c.fd >= 0) ::close(c.fd);
        }
    }
    ConnectionLoad(const ConnectionLoad&) = delete;
    ConnectionLoad& operator=(const ConnectionLoad&) = delete;

    int reopened() const { return m_reopened; }

  private:
    struct Connection {
        int fd;
        std::chrono::milliseconds every;  // 0: idle
        Clock::time_point next;
        std::size_t sent;
    };

    void open(Connection& c) {
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(c.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        c.next = Clock::now() + c.every;
        c.sent = 0;
    }

    void run(Clock::time_point end) {
        const std::string head = "GET /index.php?c=SearchList&keyword=&page=1 HTTP/1.0\r\nX-Slow: ";
        std::vector<pollfd> watch(m_connections.size());
        while (!m_stop && Clock::now() < end) {
            for (std::size_t i = 0; i < m_connections.size(); ++i) {
                watch[i] = {m_connections[i].fd, POLLIN, 0};
            }
            ::poll(watch.data(), watch.size(), 50);
            const auto now = Clock::now();
            for (std::size_t i = 0; i < m_connections.size(); ++i) {
                Connection& c = m_connections[i];
                bool closed = (watch[i].revents & (POLLHUP | POLLERR)) != 0;
                if (!closed && (watch[i].revents & POLLIN) != 0) {
                    char buffer[4096];
                    closed = ::recv(c.fd, buffer, sizeof buffer, 0) <= 0;
                }
                if (!closed && c.every > 0ms && now >= c.next) {
                    const char byte = c.sent < head.size() ? head[c.sent] : 'a';
                    closed = ::send(c.fd, &byte, 1, MSG_NOSIGNAL) != 1;
                    ++c.sent;
                    c.next = now + c.every;
                }
                if (closed) {
                    ::close(c.fd);
                    open(c);
                    ++m_reopened;
                }
            }
        }
    }

    std::uint16_t m_port;
    std::vector<Connection> m_connections;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_reopened = 0;
    std::thread m_thread;
};

TEST_F(HostileFetch, CatalogueKeepsAnsweringWhileIdleAndSlowConnectionsHoldIt) {
    catalogue::ProductFile file = catalogue::parse_product_file(
        catalogue::embedded_product_file(), catalogue::embedded_product_file_name);
    ASSERT_EQ(file.error, "");
    catalogue::CatalogueServer server(std::move(file.products), [](const std::string&) {});
    const std::optional<int> port = server.bind({"127.0.0.1", 0});
    ASSERT_TRUE(port);
    server.start([] {});
    open_window("127.0.0.1:" + std::to_string(*port));

    // A hundred idle connections, twelve sending a header byte every 4 s and four
    // every 0.5 s, for 12 s at most.
    const ConnectionLoad load(static_cast<std::uint16_t>(*port), 100, {{12, 4000ms}, {4, 500ms}},
                              12s);
    QTest::qWait(500);
    // Searches while the load has been on for a while, and after the idle ones have
    // been let go and opened again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto blocked = search();
        RecordProperty("blocked_ms_" + std::to_string(round),
                       static_cast<int>(milliseconds(blocked)));
        EXPECT_LT(blocked, 1s) << milliseconds(blocked) << " ms";
        EXPECT_EQ(window->result_list()->rowCount(), 20);
        EXPECT_EQ(part_text(0), count_message(20));
        QTest::qWait(1500);
    }
    RecordProperty("reopened", load.reopened());
}

}  // namespace
}  // namespace pricelookup::app
