#pragma once

// The sample catalogue's HTTP server: result pages at /index.php, the home page,
// product pictures at /images/<id>.svg, a 404 page for every other path. Its I/O is
// driven by events on a few threads, so that no client can hold up another;
// connections persist for HTTP/1.1 and HTTP/1.0 keep-alive. Each request is logged
// on one line.

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/listen_address.h"
#include "catalogue/product.h"
#include "catalogue/reply.h"

namespace pricelookup::catalogue {

class CatalogueServer {
  public:
    // `log` receives one line per request, without its line end; it may be called
    // from several threads at once. `data_time` is when the product data last
    // changed (the answers' Last-Modified); without it, the time the server was made.
    CatalogueServer(std::vector<Product> products, std::function<void(const std::string&)> log,
                    std::optional<std::time_t> data_time = std::nullopt);
    ~CatalogueServer();
    CatalogueServer(const CatalogueServer&) = delete;
    CatalogueServer& operator=(const CatalogueServer&) = delete;

    // Binds and listens on `address` with the system's largest backlog; gives the
    // port (the one the system picked for port 0), or none when the address cannot
    // be bound.
    std::optional<int> bind(const ListenAddress& address);

    // Serves on threads of its own and returns at once: connections are accepted
    // from then on. `on_end` runs on one of them when serving ends by itself (not
    // after stop()).
    void start(std::function<void()> on_end);

    // Stops serving and waits for the serving threads; the server cannot start again.
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace pricelookup::catalogue
