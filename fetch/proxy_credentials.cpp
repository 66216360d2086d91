#include "fetch/proxy_credentials.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "fetch/curl_library.h"
#include "fetch/system_proxy.h"

namespace pricelookup::fetch {
namespace {

struct UrlFree {
    void operator()(CURLU* url) const { detail::curl_calls()->url_cleanup(url); }
};

// One part of a parsed address, decoded; nothing when the address lacks it.
std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (detail::curl_calls()->url_get(url, which, &text, CURLU_URLDECODE) != CURLUE_OK ||
        text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    detail::curl_calls()->free(text);
    return value;
}

std::string folded(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

std::string without_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return folded(host);
}

const char* set_variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The proxy address the environment names for the address's scheme, as libcurl picks it.
const char* environment_proxy(std::string_view address) {
    const bool https = folded(address.substr(0, 6)) == "https:";
    // The scheme's own variables first (http has only the lower-case one, as in libcurl),
    // then those for every scheme.
    const char* const names[] = {https ? "https_proxy" : "http_proxy",
                                 https ? "HTTPS_PROXY" : nullptr, "all_proxy", "ALL_PROXY"};
    for (const char* name : names) {
        if (name == nullptr) continue;
        if (const char* value = set_variable(name)) return value;
    }
    return nullptr;
}

}  // namespace

std::optional<ProxyCredentials> credentials_in(std::string_view proxy_address,
                                               std::string_view proxy_host) {
    if (detail::curl_calls() == nullptr) return std::nullopt;
    const std::unique_ptr<CURLU, UrlFree> url(detail::curl_calls()->url());
    if (!url) return std::nullopt;
    // A proxy address without a scheme is an http proxy, to libcurl as here.
    const std::string text(proxy_address);
    if (detail::curl_calls()->url_set(url.get(), CURLUPART_URL, text.c_str(),
                                      CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> host = part(url.get(), CURLUPART_HOST);
    std::optional<std::string> user = part(url.get(), CURLUPART_USER);
    if (!host || !user || without_brackets(*host) != without_brackets(proxy_host)) {
        return std::nullopt;
    }
    return ProxyCredentials{std::move(*user),
                            part(url.get(), CURLUPART_PASSWORD).value_or(std::string())};
}

std::optional<ProxyCredentials> proxy_credentials(std::string_view address,
                                                  std::string_view proxy_host) {
    if (const char* proxy = environment_proxy(address)) return credentials_in(proxy, proxy_host);
    for (const std::string& answer : detail::desktop_proxies(address)) {
        if (auto credentials = credentials_in(answer, proxy_host)) return credentials;
    }
    return std::nullopt;
}

}  // namespace pricelookup::fetch
