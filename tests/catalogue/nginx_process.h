#pragma once

// A real nginx of the test's own, as a caching proxy in front of a server on
// loopback: its own prefix and configuration in a temporary directory, a free port on
// 127.0.0.1, one process; the system's nginx is never touched.

#include <sys/types.h>

#include <string>

namespace pricelookup::test {

class NginxCache {
  public:
    // Starts nginx caching every 200 answer of 127.0.0.1:`upstream_port` for ten
    // minutes; it adds "X-Cache-Status: HIT" or "MISS" to what it answers.
    explicit NginxCache(int upstream_port);
    ~NginxCache();
    NginxCache(const NginxCache&) = delete;
    NginxCache& operator=(const NginxCache&) = delete;

    // nginx is installed (install-deps.sh installs it).
    static bool available();
    // It answers on port(); when not, error() tells why.
    bool ready() const { return m_ready; }
    int port() const { return m_port; }
    std::string error() const;

  private:
    std::string m_prefix;
    pid_t m_pid = -1;
    int m_port = 0;
    bool m_ready = false;
};

}  // namespace pricelookup::test
