#pragma once

// The proxy a fetch goes through, as the system's configuration says: the *_proxy
// environment variables when they name one for the address (libcurl reads them itself,
// no_proxy included), otherwise the desktop's settings (GNOME's or KDE's, a PAC file) as
// libproxy reports them for that address, through whichever of its plugins are installed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef void CURL;

namespace pricelookup::fetch::detail {

// The first of libproxy's answers for an address that libcurl can use: "" for a direct
// connection, a proxy address otherwise; nothing when no answer is usable.
//   {"direct://"}                          -> ""
//   {"pac+http://wpad/p.pac", "http://p:3128", "direct://"} -> "http://p:3128"
//   {"socks://s:1080"}                     -> "socks5://s:1080"
//   {"wpad://"}                            -> nothing
std::optional<std::string> usable_proxy(const std::vector<std::string>& answers);

// libproxy's answers for an address, as the desktop's settings give them (in order of
// preference); none when libproxy cannot be asked.
//   GNOME set to manual, http proxy p:3128 -> {"http://p:3128"}
std::vector<std::string> desktop_proxies(std::string_view address);

// True when the environment names a proxy that libcurl uses for an address of this
// scheme: http_proxy for http, https_proxy or HTTPS_PROXY for https, all_proxy or
// ALL_PROXY for both ("HTTP_PROXY" in capitals libcurl ignores, and so does this).
//   scheme "http", http_proxy=http://p:3128 -> true
bool environment_names_proxy(std::string_view scheme);

// Sets the proxy of `easy` for fetching `address` from the desktop's settings. When the
// environment names a proxy, or the desktop's settings give no usable answer, libcurl is
// left to its own choice (the environment variables, else direct).
//   desktop says "direct://"        -> CURLOPT_PROXY "" (no proxy at all)
//   desktop says "http://p:3128"    -> CURLOPT_PROXY "http://p:3128"
void use_system_proxy(CURL* easy, std::string_view scheme, std::string_view address);

}  // namespace pricelookup::fetch::detail
