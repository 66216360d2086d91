/*
 * Loads libproxy at run time and resolves its three functions into a ProxyCalls table; proxy_calls
 * hands the file name and load_proxy_calls to load_once, so callers share the resulting table.
 */
#include "fetch/proxy_library.h"

#include "fetch/library_loader.h"

namespace pricelookup::fetch::detail {

bool load_proxy_calls(const char* file, ProxyCalls& calls, std::string& why) {
    void* library = open_library(file, why);
    if (library == nullptr) return false;
    // The && chain stops at the first function not found, so the later lookups are skipped.
    const bool all = look_up(library, "px_proxy_factory_new", calls.factory_new, why) &&
                     look_up(library, "px_proxy_factory_get_proxies", calls.get_proxies, why) &&
                     look_up(library, "px_proxy_factory_free_proxies", calls.free_proxies, why);
    // After a partial lookup the library is closed and the table cleared, so no pointer into the
    // unloaded library is left behind.
    if (!all) {
        close_library(library);
        calls = ProxyCalls{};
    }
    return all;
}

const ProxyCalls* proxy_calls() {
    return load_once<ProxyCalls>(proxy_library_file, load_proxy_calls);
}

}  // namespace pricelookup::fetch::detail
