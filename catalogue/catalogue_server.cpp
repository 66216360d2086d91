#include "catalogue/catalogue_server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/error.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <thread>

#include "catalogue/http_connection.h"
#include "catalogue/listen_backlog.h"

namespace pricelookup::catalogue {

namespace net = boost::asio;
using net::ip::tcp;

namespace {

// Threads that make pages; connections wait on none of them.
unsigned thread_count() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// Accepting fails for want of descriptors or memory while every one is held: try
// again once some may have been let go, instead of spinning.
bool is_shortage(const boost::system::error_code& error) {
    return error == net::error::no_descriptors || error == net::error::no_buffer_space ||
           error == net::error::no_memory ||
           error == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

struct CatalogueServer::Impl {
    Impl(std::vector<Product> products, std::time_t data_time,
         std::function<void(const std::string&)> log_line)
        : site(std::move(products), data_time), log(std::move(log_line)) {}

    void accept();

    Site site;
    LogLine log;
    ConnectionBounds bounds;
    net::io_context context{static_cast<int>(thread_count())};
    tcp::acceptor acceptor{net::make_strand(context)};
    net::steady_timer retry{acceptor.get_executor()};
    std::vector<std::thread> threads;
    std::function<void()> on_end;
    std::atomic<bool> stopping = false;
    bool stopped = false;
};

void CatalogueServer::Impl::accept() {
    acceptor.async_accept(
        net::make_strand(context), [this](boost::system::error_code error, tcp::socket socket) {
            if (stopping || error == net::error::operation_aborted) return;
            if (!error) {
                std::make_shared<HttpConnection>(std::move(socket), site, log, bounds)->start();
                accept();
            } else if (error == net::error::connection_aborted) {
                accept();  // the client gave up before it was accepted
            } else if (is_shortage(error)) {
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](boost::system::error_code wait_error) {
                    if (!wait_error) accept();
                });
            } else if (on_end) {
                on_end();
            }
        });
}

CatalogueServer::CatalogueServer(std::vector<Product> products,
                                 std::function<void(const std::string&)> log,
                                 std::optional<std::time_t> data_time)
    : m_impl(std::make_unique<Impl>(std::move(products), data_time.value_or(std::time(nullptr)),
                                    std::move(log))) {}

CatalogueServer::~CatalogueServer() {
    stop();
}

std::optional<int> CatalogueServer::bind(const ListenAddress& address) {
    Impl& impl = *m_impl;
    boost::system::error_code error;
    tcp::resolver resolver(impl.context);
    const auto endpoints =
        resolver.resolve(address.host, std::to_string(address.port), tcp::resolver::passive, error);
    if (error) return std::nullopt;
    for (const auto& entry : endpoints) {
        impl.acceptor.close(error);
        impl.acceptor.open(entry.endpoint().protocol(), error);
        if (error) continue;
        // Only a port left in TIME_WAIT by an earlier run may be taken again; a port
        // that another server holds is an error (no SO_REUSEPORT).
        impl.acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        impl.acceptor.bind(entry.endpoint(), error);
        if (error) continue;
        impl.acceptor.listen(listen_backlog(), error);
        if (error) continue;
        const int port = impl.acceptor.local_endpoint(error).port();
        if (error) continue;
        impl.site.set_own_host(listen_address_text({address.host, port}));
        return port;
    }
    impl.acceptor.close(error);
    return std::nullopt;
}

void CatalogueServer::start(std::function<void()> on_end) {
    Impl& impl = *m_impl;
    impl.on_end = std::move(on_end);
    impl.accept();
    for (unsigned i = 0; i < thread_count(); ++i) {
        impl.threads.emplace_back([&impl] { impl.context.run(); });
    }
}

void CatalogueServer::stop() {
    Impl& impl = *m_impl;
    if (impl.stopped) return;
    impl.stopped = true;
    impl.stopping = true;
    impl.context.stop();
    for (std::thread& thread : impl.threads) thread.join();
    boost::system::error_code ignored;
    impl.acceptor.close(ignored);
}

}  // namespace pricelookup::catalogue
