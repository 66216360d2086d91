#pragma once

// libproxy, loaded the first time a fetch asks it for the desktop's proxy rather than
// with the program: with libproxy 0.5 (Debian 13) it brings GIO, a JavaScript engine for
// PAC files and a libcurl of its own along, and even 0.4 costs a start about 1.3 ms of
// CPU; the first fetch comes after the user's first search.

#include <proxy.h>

#include <string>

namespace pricelookup::fetch::detail {

// The libproxy functions the fetch uses.
struct ProxyCalls {
    decltype(&::px_proxy_factory_new) factory_new = nullptr;
    decltype(&::px_proxy_factory_get_proxies) get_proxies = nullptr;
    decltype(&::px_proxy_factory_free_proxies) free_proxies = nullptr;
};

// The system's libproxy, as the program was built against it.
inline constexpr const char* proxy_library_file = "libproxy.so.1";

// Loads libproxy from `file` and looks its functions up; false, with what went wrong in
// `why`, when the file cannot be loaded or lacks one of them.
//   load_proxy_calls("libproxy.so.1", calls, why) -> true
bool load_proxy_calls(const char* file, ProxyCalls& calls, std::string& why);

// The calls of the system's libproxy, loaded the first time; nullptr when it cannot be
// loaded, which one line on standard error says once, with the file and why: the fetch
// then goes without the desktop's proxy, as with a desktop that sets none.
//   if (const ProxyCalls* proxy = proxy_calls()) proxy->factory_new();
const ProxyCalls* proxy_calls();

}  // namespace pricelookup::fetch::detail
