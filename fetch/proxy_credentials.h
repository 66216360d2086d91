#pragma once

// The user name and password that a fetch gives its proxy, for another client of the
// same proxy (the preview pane's web engine, which is asked for them when the proxy
// wants them): the user info of the proxy address that the environment names for the
// address (as libcurl reads it), otherwise of the desktop's proxy as libproxy reports it.

#include <optional>
#include <string>
#include <string_view>

namespace pricelookup::fetch {

struct ProxyCredentials {
    std::string user;
    std::string password;
    friend bool operator==(const ProxyCredentials&, const ProxyCredentials&) = default;
};

// The credentials in `proxy_address` when it names `proxy_host` (host only, in any case,
// IPv6 literals with or without brackets), percent-decoded as libcurl does; nothing when
// the address has no user, names another host or cannot be read.
//   ("http://ann:s%40cret@p.example:3128", "P.example") -> {"ann", "s@cret"}
//   ("ann:pw@p:3128", "p") -> {"ann", "pw"};  ("http://p:3128", "p") -> nothing
//   ("http://ann:pw@q:3128", "p") -> nothing
std::optional<ProxyCredentials> credentials_in(std::string_view proxy_address,
                                               std::string_view proxy_host);

// The credentials the fetch gives the proxy at `proxy_host` for `address`: from the
// first of http_proxy (https_proxy, HTTPS_PROXY for https), all_proxy and ALL_PROXY that
// is set, else from libproxy's answers for the address.
//   http_proxy=http://ann:pw@p:3128: ("http://img/a.jpg", "p") -> {"ann", "pw"}
std::optional<ProxyCredentials> proxy_credentials(std::string_view address,
                                                  std::string_view proxy_host);

}  // namespace pricelookup::fetch
