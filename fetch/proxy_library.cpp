#include "fetch/proxy_library.h"

#include <cstdio>
#include <mutex>

#include "fetch/library_loader.h"

namespace pricelookup::fetch::detail {

bool load_proxy_calls(const char* file, ProxyCalls& calls, std::string& why) {
    void* library = open_library(file, why);
    if (library == nullptr) return false;
    const bool all = look_up(library, "px_proxy_factory_new", calls.factory_new, why) &&
                     look_up(library, "px_proxy_factory_get_proxies", calls.get_proxies, why) &&
                     look_up(library, "px_proxy_factory_free_proxies", calls.free_proxies, why);
    if (!all) {
        close_library(library);
        calls = ProxyCalls{};
    }
    return all;
}

const ProxyCalls* proxy_calls() {
    static ProxyCalls calls;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        loaded = load_proxy_calls(proxy_library_file, calls, why);
        // The loader names the file and what is wrong with it.
        if (!loaded) std::fprintf(stderr, "%s\n", why.c_str());
    });
    return loaded ? &calls : nullptr;
}

}  // namespace pricelookup::fetch::detail
