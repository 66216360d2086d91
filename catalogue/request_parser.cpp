#include "catalogue/request_parser.h"

#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <cstdint>
#include <limits>

namespace pricelookup::catalogue {

namespace http = boost::beast::http;

RequestParser::RequestParser() {
    header_limit(static_cast<std::uint32_t>(max_head_bytes));
    // Whether a body is taken is the server's own rule (request_guard.h), decided
    // once the head is in; it takes only bodies of a few KiB with a known length.
    // (No limit here, but as a number: Boost 1.74 compares a length with an empty
    // limit as larger.)
    body_limit(std::numeric_limits<std::uint64_t>::max());
}

void RequestParser::on_request_impl(http::verb, string_view method_text, string_view target,
                                    int version, error_code&) {
    m_request.method.assign(method_text.data(), method_text.size());
    m_request.target.assign(target.data(), target.size());
    m_request.version = version;
    m_has_request_line = true;
}

void RequestParser::on_response_impl(int, string_view, int, error_code& error) {
    error = http::error::bad_version;  // never called for a request parser
}

void RequestParser::on_field_impl(http::field name, string_view, string_view value,
                                  error_code& error) {
    if (++m_fields > max_header_fields) {
        m_too_many_fields = true;
        error = http::error::header_limit;
        return;
    }
    std::optional<std::string>* kept = nullptr;
    switch (name) {
        case http::field::host:
            kept = &m_request.host;
            break;
        case http::field::accept_encoding:
            kept = &m_request.accept_encoding;
            break;
        case http::field::if_none_match:
            kept = &m_request.if_none_match;
            break;
        case http::field::if_modified_since:
            kept = &m_request.if_modified_since;
            break;
        case http::field::content_length:
            kept = &m_content_length;
            break;
        case http::field::transfer_encoding:
            kept = &m_transfer_encoding;
            break;
        default:
            return;
    }
    // A field sent twice is one list, as a proxy would join it.
    if (*kept) {
        **kept += ", ";
        kept->value().append(value.data(), value.size());
    } else {
        *kept = std::string(value.data(), value.size());
    }
}

void RequestParser::on_header_impl(error_code&) {
    m_request.keep_alive = keep_alive();
}

void RequestParser::on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) {}

std::size_t RequestParser::on_body_impl(string_view body, error_code&) {
    return body.size();
}

void RequestParser::on_chunk_header_impl(std::uint64_t, string_view, error_code&) {}

std::size_t RequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code&) {
    return body.size();
}

void RequestParser::on_finish_impl(error_code&) {}

}  // namespace pricelookup::catalogue
