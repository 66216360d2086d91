#pragma once

// The catalogue's HTTP request parser, over Beast's: it keeps only the few header
// fields a response depends on and stops at the first field past the limit, so that a
// head of a million lines costs neither memory nor time.

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/reply.h"

namespace pricelookup::catalogue {

inline constexpr std::size_t max_header_fields = 100;
inline constexpr std::size_t max_head_bytes = 64 * 1024;

// Reads one request: its head through http::async_read_header, then any body (a
// few KiB at most, discarded) through http::async_read.
//   "GET / HTTP/1.1\r\nHost: a\r\n\r\n" -> request().target "/", request().host "a"
class RequestParser : public boost::beast::http::basic_parser<true> {
  public:
    RequestParser();

    const Request& request() const { return m_request; }
    bool has_request_line() const { return m_has_request_line; }
    bool too_many_fields() const { return m_too_many_fields; }
    const std::optional<std::string>& content_length() const { return m_content_length; }
    const std::optional<std::string>& transfer_encoding() const { return m_transfer_encoding; }

  private:
    using string_view = boost::beast::string_view;
    using error_code = boost::beast::error_code;

    void on_request_impl(boost::beast::http::verb method, string_view method_text,
                         string_view target, int version, error_code& error) override;
    void on_response_impl(int status, string_view reason, int version, error_code& error) override;
    void on_field_impl(boost::beast::http::field name, string_view name_text, string_view value,
                       error_code& error) override;
    void on_header_impl(error_code& error) override;
    void on_body_init_impl(const boost::optional<std::uint64_t>& length,
                           error_code& error) override;
    std::size_t on_body_impl(string_view body, error_code& error) override;
    void on_chunk_header_impl(std::uint64_t size, string_view extensions,
                              error_code& error) override;
    std::size_t on_chunk_body_impl(std::uint64_t remain, string_view body,
                                   error_code& error) override;
    void on_finish_impl(error_code& error) override;

    Request m_request;
    bool m_has_request_line = false;
    bool m_too_many_fields = false;
    std::size_t m_fields = 0;
    std::optional<std::string> m_content_length, m_transfer_encoding;
};

}  // namespace pricelookup::catalogue
