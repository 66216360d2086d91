#include "fetch/http_read.h"

#include <curl/curl.h>

#include <memory>

#include "fetch/body_receiver.h"
#include "fetch/curl_library.h"
#include "fetch/http_agent.h"
#include "fetch/page_address.h"
#include "fetch/read_chunk_size.h"
#include "fetch/system_proxy.h"
#include "fetch/transfer_watch.h"

namespace pricelookup::fetch {
namespace {

// A redirect loop ends after this many redirections, with no bytes: libcurl passes on
// no body of a redirection, neither of those it follows nor of the one past the limit.
constexpr long max_redirects = 10;

struct EasyDeleter {
    void operator()(CURL* easy) const { detail::curl_calls()->easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { detail::curl_calls()->slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// libcurl's own additions the request must not carry: a header given without a
// value is left out. Through a proxy it would ask to keep the connection alive.
HeaderList suppressed_headers() {
    return HeaderList(detail::curl_calls()->slist_append(nullptr, "Proxy-Connection:"));
}

long milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(duration.count());
}

void configure(CURL* easy, const detail::PageAddress& address, const FetchLimits& limits,
               const HeaderList& headers, detail::BodyReceiver& body) {
    detail::curl_calls()->easy_setopt(easy, CURLOPT_URL, address.url.c_str());
    detail::curl_calls()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    detail::curl_calls()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // The object goes out as given: no "/./" or "/../" folding either.
    detail::curl_calls()->easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_HTTP_VERSION,
                                      static_cast<long>(CURL_HTTP_VERSION_1_0));
    detail::curl_calls()->easy_setopt(easy, CURLOPT_USERAGENT,
                                      detail::HttpAgent::user_agent.data());
    detail::curl_calls()->easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    // Credentials of the address answer a challenge; they are not sent unasked.
    detail::curl_calls()->easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));

    detail::curl_calls()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_MAXREDIRS, max_redirects);

    detail::curl_calls()->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);

    // One connection per read, closed at its end.
    detail::curl_calls()->easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);

    detail::curl_calls()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                      milliseconds(limits.connect_timeout));
    detail::curl_calls()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(limits.total_timeout));
    detail::curl_calls()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);

    // libcurl would stop at an announced length and refuse a negative one; the
    // receiver decides where the body ends instead, so that a body longer than
    // announced and a garbled length do not cost the page. The stall check and the
    // header cap bound a peer that never ends the connection.
    detail::curl_calls()->easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    // libcurl's socket reads are as large as the largest body buffer.
    detail::curl_calls()->easy_setopt(easy, CURLOPT_BUFFERSIZE,
                                      static_cast<long>(max_read_chunk_size));
    detail::curl_calls()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &detail::BodyReceiver::on_write);
    detail::curl_calls()->easy_setopt(easy, CURLOPT_WRITEDATA, &body);
}

}  // namespace

std::string http_read(std::string_view address, const FetchLimits& limits) {
    if (address.empty()) return {};
    const std::optional<detail::PageAddress> parsed = detail::parse_page_address(address);
    if (!parsed) return {};
    if (!detail::HttpAgent::instance().open()) return {};

    const std::unique_ptr<CURL, EasyDeleter> easy(detail::curl_calls()->easy_init());
    if (!easy) return {};
    const HeaderList headers = suppressed_headers();
    if (!headers) return {};
    detail::BodyReceiver body(easy.get(), limits.max_body_bytes);
    configure(easy.get(), *parsed, limits, headers, body);
    detail::TransferWatch watch(limits);
    watch.attach(easy.get());
    detail::use_system_proxy(easy.get(), parsed->scheme, parsed->url);
    // Whatever the outcome (complete, failed, timed out, capped), the bytes that
    // arrived are the result.
    detail::curl_calls()->easy_perform(easy.get());
    return body.take();
}

}  // namespace pricelookup::fetch
