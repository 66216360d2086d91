#include "catalogue/http_connection.h"

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <ctime>

#include "catalogue/request_guard.h"
#include "catalogue/request_log.h"

namespace pricelookup::catalogue {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using net::ip::tcp;

namespace {

// Room for a whole head at its limit and the start of the next request after it.
constexpr std::size_t buffer_limit = 2 * max_head_bytes;

// Where lingering connections read what they drop: one for all of them, since
// nothing ever reads it back, and large, so that a client that sends on after its
// answer costs few reads.
char dropped_bytes[64 * 1024];

bool is_parse_error(const beast::error_code& error) {
    return error.category() == make_error_code(http::error::bad_target).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message &&
           error != http::error::need_more;
}

std::string version_text(int version) {
    return "HTTP/" + std::to_string(version / 10) + "." + std::to_string(version % 10);
}

}  // namespace

HttpConnection::HttpConnection(tcp::socket socket, const Site& site, const LogLine& log,
                               const ConnectionBounds& bounds)
    : m_stream(std::move(socket)),
      m_buffer(buffer_limit),
      m_site(site),
      m_log(log),
      m_bounds(bounds) {}

void HttpConnection::start() {
    beast::error_code error;
    const tcp::endpoint peer = m_stream.socket().remote_endpoint(error);
    if (error) return;  // gone already
    m_remote = peer.address().to_string();
    // Answers go out in one write each; a kept connection must not wait for the
    // client's delayed acknowledgement before the end of the next one.
    m_stream.socket().set_option(tcp::no_delay(true), error);
    read_head(m_bounds.first_head);
}

void HttpConnection::read_head(std::chrono::milliseconds bound) {
    m_parser.emplace();
    m_stream.expires_after(bound);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->on_head(error);
                            });
}

void HttpConnection::on_head(beast::error_code error) {
    const RequestParser& parser = *m_parser;
    if (error == http::error::header_limit) {
        // A request line that fills the whole head is an address too long.
        answer(refusal_reply(parser.has_request_line() ? 431 : 414, std::time(nullptr)));
        return;
    }
    if (is_parse_error(error)) {
        answer(refusal_reply(400, std::time(nullptr)));
        return;
    }
    if (error) return;  // closed, reset, or silent past its bound: nothing to answer
    const Request& request = parser.request();
    if (const std::optional<int> refused =
            refusal_status(request.method, parser.content_length(), parser.transfer_encoding())) {
        answer(refusal_reply(*refused, std::time(nullptr)));
        return;
    }
    if (parser.is_done()) {
        on_body({});
        return;
    }
    http::async_read(m_stream, m_buffer, *m_parser,
                     [self = shared_from_this()](beast::error_code body_error, std::size_t) {
                         self->on_body(body_error);
                     });
}

void HttpConnection::on_body(beast::error_code error) {
    if (error) {
        if (is_parse_error(error)) answer(refusal_reply(400, std::time(nullptr)));
        return;
    }
    answer(page_reply(m_site, m_parser->request(), std::time(nullptr)));
}

void HttpConnection::answer(Reply reply) {
    m_reply = std::move(reply);
    m_stream.expires_after(m_bounds.write);
    const std::array<net::const_buffer, 2> bytes = {net::buffer(m_reply.head),
                                                    net::buffer(m_reply.body)};
    net::async_write(m_stream, bytes,
                     [self = shared_from_this()](beast::error_code error, std::size_t written) {
                         self->on_written(error, written);
                     });
}

void HttpConnection::on_written(beast::error_code error, std::size_t bytes) {
    // The log tells what the client really got of the body.
    const std::size_t body_sent = bytes > m_reply.head.size() ? bytes - m_reply.head.size() : 0;
    const RequestParser& parser = *m_parser;
    if (parser.has_request_line()) {
        const Request& request = parser.request();
        m_log(request_log_line(m_remote, request.method, request.target,
                               version_text(request.version), m_reply.status, body_sent));
    } else {
        m_log(request_log_line(m_remote, "-", "-", "-", m_reply.status, body_sent));
    }
    if (error) return;
    if (m_reply.keep_alive) {
        m_reply = {};
        read_head(m_bounds.next_head);
        return;
    }
    close_after_answer();
}

void HttpConnection::close_after_answer() {
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    m_stream.expires_after(m_bounds.linger);
    m_buffer.clear();
    drain();
}

void HttpConnection::drain() {
    m_stream.async_read_some(net::buffer(dropped_bytes),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (!error) self->drain();
                             });
}

}  // namespace pricelookup::catalogue
