/*
 * Gives the preview pane a login callback that looks up the search's proxy credentials for the
 * page address and proxy host, and moves the user and password into the pane's login type; no
 * credentials means no login.
 */
#include "app/pane_proxy_login.h"

#include "fetch/proxy_credentials.h"
#include "ui/preview_pane.h"

namespace pricelookup::app {

void give_pane_search_proxy_login(ui::PreviewPane& pane) {
    pane.set_proxy_login([](const std::string& address,
                            const std::string& proxy_host) -> std::optional<ui::ProxyLogin> {
        std::optional<fetch::ProxyCredentials> credentials =
            fetch::proxy_credentials(address, proxy_host);
        if (!credentials) return std::nullopt;
        return ui::ProxyLogin{std::move(credentials->user), std::move(credentials->password)};
    });
}

}  // namespace pricelookup::app
