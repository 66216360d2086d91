/*
 * Chooses the proxy for one libcurl transfer. use_system_proxy backs off when the environment
 * names a proxy for the scheme, because libcurl applies that itself. Otherwise it asks the
 * process-wide libproxy factory for the address's answers and turns the first usable one into
 * libcurl's form. The factory is made on the first query, under a mutex, and kept. When libproxy
 * cannot be loaded the answer list is empty, and the transfer keeps libcurl's own choice.
 */
#include "fetch/system_proxy.h"

#include <curl/curl.h>
#include <proxy.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "fetch/curl_library.h"
#include "fetch/proxy_library.h"

namespace pricelookup::fetch::detail {
namespace {

// libproxy's scheme names that libcurl knows under another one.
struct SchemeName {
    std::string_view libproxy;
    std::string_view libcurl;
};
// Only these schemes are passed on; any other answer, such as "pac+http" or "wpad", is skipped,
// and bare "socks" becomes "socks5".
constexpr std::array proxy_schemes{
    SchemeName{"http", "http"},       SchemeName{"https", "https"},
    SchemeName{"socks", "socks5"},    SchemeName{"socks4", "socks4"},
    SchemeName{"socks4a", "socks4a"}, SchemeName{"socks5", "socks5"},
    SchemeName{"socks5h", "socks5h"},
};

bool is_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The one libproxy factory of the process. Its desktop modules are picked when it is
// made and follow later changes of the settings themselves (GNOME's through a helper
// process watching them), so it is kept for every fetch. Never destroyed, like the
// HTTP agent.
class ProxyFactory {
  public:
    static ProxyFactory& instance() {
        static ProxyFactory* const factory = new ProxyFactory();
        return *factory;
    }

    std::vector<std::string> proxies_for(const std::string& address) {
        // The lock covers both making the factory and querying it, so concurrent fetches never
        // make two factories or query the one factory at once.
        const std::lock_guard lock(m_mutex);
        const ProxyCalls* libproxy = proxy_calls();
        if (libproxy == nullptr) return {};
        // A failed creation leaves m_factory null, so the next call tries again.
        if (m_factory == nullptr) m_factory = libproxy->factory_new();
        if (m_factory == nullptr) return {};
        char** answers = libproxy->get_proxies(m_factory, address.c_str());
        std::vector<std::string> result;
        // A null answer array counts as no answers; otherwise the loop stops at the array's null
        // terminator.
        for (char** answer = answers; answer != nullptr && *answer != nullptr; ++answer) {
            result.emplace_back(*answer);
        }
        libproxy->free_proxies(answers);
        return result;
    }

  private:
    ProxyFactory() = default;

    std::mutex m_mutex;
    pxProxyFactory* m_factory = nullptr;
};

}  // namespace

std::optional<std::string> usable_proxy(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) {
        // Answers are taken in libproxy's order of preference, so a direct answer ahead of any
        // proxy wins.
        if (answer == "direct://") return std::string();
        const std::size_t separator = answer.find("://");
        if (separator == std::string::npos || separator + 3 == answer.size()) continue;
        const std::string_view scheme = std::string_view(answer).substr(0, separator);
        for (const SchemeName& name : proxy_schemes) {
            if (name.libproxy == scheme) {
                return std::string(name.libcurl) + answer.substr(separator);
            }
        }
    }
    return std::nullopt;
}

std::vector<std::string> desktop_proxies(std::string_view address) {
    return ProxyFactory::instance().proxies_for(std::string(address));
}

bool environment_names_proxy(std::string_view scheme) {
    if (is_set("all_proxy") || is_set("ALL_PROXY")) return true;
    if (scheme == "http") return is_set("http_proxy");
    if (scheme == "https") return is_set("https_proxy") || is_set("HTTPS_PROXY");
    return false;
}

void use_system_proxy(CURL* easy, std::string_view scheme, std::string_view address) {
    // The desktop is consulted only when the environment leaves libcurl without a proxy for this
    // scheme.
    if (environment_names_proxy(scheme)) return;
    const std::optional<std::string> proxy = usable_proxy(desktop_proxies(address));
    // libcurl copies the string.
    if (proxy) curl_calls()->easy_setopt(easy, CURLOPT_PROXY, proxy->c_str());
}

}  // namespace pricelookup::fetch::detail
