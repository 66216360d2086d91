#pragma once

// One client connection of the catalogue, driven by events: it reads each request
// whole (head, then any small body), writes the answer and keeps the connection for
// the next request when the client asks for that. No thread waits on a client: a
// slow, idle or silent one holds only its socket, and only within the bounds below.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/reply.h"
#include "catalogue/request_parser.h"

namespace pricelookup::catalogue {

struct ConnectionBounds {
    // A new connection sends its whole first request head within this time.
    std::chrono::milliseconds first_head{10'000};
    // A kept connection sends its next whole request head within this time.
    std::chrono::milliseconds next_head{5'000};
    // The client takes an answer within this time.
    std::chrono::milliseconds write{10'000};
    // After the last answer the server reads and drops what the client still sends
    // for this long at most, so that its close does not reset the answer away.
    std::chrono::milliseconds linger{2'000};
};

using LogLine = std::function<void(const std::string&)>;

// Lives as long as an operation of it is pending; start it with
//   std::make_shared<HttpConnection>(std::move(socket), site, log, bounds)->start();
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(boost::asio::ip::tcp::socket socket, const Site& site, const LogLine& log,
                   const ConnectionBounds& bounds);
    void start();

  private:
    void read_head(std::chrono::milliseconds bound);
    void on_head(boost::beast::error_code error);
    void on_body(boost::beast::error_code error);
    void answer(Reply reply);
    void on_written(boost::beast::error_code error, std::size_t bytes);
    void close_after_answer();
    void drain();

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<RequestParser> m_parser;
    const Site& m_site;
    const LogLine& m_log;
    const ConnectionBounds& m_bounds;
    std::string m_remote;
    Reply m_reply;
};

}  // namespace pricelookup::catalogue
