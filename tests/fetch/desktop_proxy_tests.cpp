// Fetches that follow GNOME's proxy settings, read through libproxy as on a GNOME
// desktop: the settings live in GSettings' keyfile back end under a temporary
// XDG_CONFIG_HOME, which needs no session bus. The process is in a GNOME session as
// GNOME's session manager leaves its programs: XDG_CURRENT_DESKTOP, DESKTOP_SESSION
// and XDG_SESSION_DESKTOP name it. libproxy 0.4 (Debian 12) takes GNOME's reader, a
// plugin, when DESKTOP_SESSION says gnome; libproxy 0.5 (Debian 13) reads GNOME's
// settings itself when XDG_CURRENT_DESKTOP lists GNOME. Both decide when the factory
// is made, at the first fetch of the process, so each case runs in a process of its
// own (tests/fetch/CMakeLists.txt) and writes the settings before its first fetch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fetch/http_read.h"
#include "tests/fetch/proxy_exchange.h"
#include "tests/fetch/short_limits.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::fetch {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Reply;
using test::short_limits;

struct GnomeProxy {
    std::string mode = "manual";
    std::uint16_t http_port = 0;
    std::uint16_t https_port = 0;
    std::string ignore_hosts = "['localhost', '127.0.0.0/8', '::1']";  // GNOME's default
};

class DesktopProxy : public testing::Test {
  protected:
    void SetUp() override {
        test::clear_proxy_environment();
        char pattern[] = "/tmp/pricelookup-gsettings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_config_home = pattern;
        ::setenv("XDG_CONFIG_HOME", pattern, 1);
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
        ::setenv("DESKTOP_SESSION", "gnome", 1);
        ::setenv("XDG_SESSION_DESKTOP", "gnome", 1);
        ::unsetenv("GNOME_DESKTOP_SESSION_ID");
        ::unsetenv("KDE_FULL_SESSION");
    }
    void TearDown() override { std::filesystem::remove_all(m_config_home); }

    // What the user sets in GNOME's network settings, written where GSettings reads it.
    void set_gnome_proxy(const GnomeProxy& proxy) const {
        const std::filesystem::path folder = m_config_home / "glib-2.0" / "settings";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "keyfile")
            << "[system/proxy]\nmode='" << proxy.mode << "'\nignore-hosts=" << proxy.ignore_hosts
            << "\n\n[system/proxy/http]\nhost='127.0.0.1'\nport=" << proxy.http_port
            << "\n\n[system/proxy/https]\nhost='127.0.0.1'\nport=" << proxy.https_port << "\n";
    }

  private:
    std::filesystem::path m_config_home;
};

Reply direct_reply() {
    return {test::http_response("HTTP/1.0 200 OK", {}, "direct"), Reply::Ending::close};
}

TEST_F(DesktopProxy, ManualProxyCarriesTheSearchAndIgnoredHostsGoDirect) {
    LoopbackServer proxy({test::proxied_reply(), test::proxied_reply()});
    LoopbackServer catalogue({direct_reply()});
    set_gnome_proxy({.http_port = proxy.port(), .https_port = test::refusing_port()});

    EXPECT_EQ(http_read(test::search_through_proxy), test::proxied_page());
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].rfind(
                  test::proxied_request_head(test::search_through_proxy, "catalogue.invalid"), 0),
              0u)
        << proxy.requests()[0];

    // 127.0.0.0/8 is among the hosts the settings exempt.
    EXPECT_EQ(http_read(catalogue.url("/s")), "direct");
    EXPECT_EQ(catalogue.requests().size(), 1u);
    EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST_F(DesktopProxy, ModeNoneGoesDirect) {
    LoopbackServer proxy({test::proxied_reply()});
    LoopbackServer catalogue({direct_reply()});
    set_gnome_proxy({.mode = "none", .http_port = proxy.port(), .ignore_hosts = "@as []"});

    // With no hosts exempted, a proxy in force would have carried this request; a fetch
    // of a name outside loopback would ask the system's resolver, so none is made.
    EXPECT_EQ(http_read(catalogue.url("/s")), "direct");
    EXPECT_EQ(catalogue.requests().size(), 1u);
    EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(DesktopProxy, EnvironmentProxyComesFirst) {
    LoopbackServer desktop_proxy({test::proxied_reply()});
    LoopbackServer environment_proxy({test::proxied_reply()});
    set_gnome_proxy({.http_port = desktop_proxy.port()});
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(environment_proxy.port())).c_str(),
             1);

    EXPECT_EQ(http_read(test::search_through_proxy), test::proxied_page());
    EXPECT_EQ(environment_proxy.requests().size(), 1u);
    EXPECT_TRUE(desktop_proxy.requests().empty());
    test::clear_proxy_environment();
}

TEST_F(DesktopProxy, ProxyThatNeverAnswersOrRefusesIsBounded) {
    // http addresses go to a proxy that never answers, https ones to one that refuses.
    LoopbackServer silent_proxy({{"", Reply::Ending::stall}});
    set_gnome_proxy({.http_port = silent_proxy.port(), .https_port = test::refusing_port()});

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_read(test::search_through_proxy, short_limits()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(silent_proxy.requests_once(1, 5s).size(), 1u);

    start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        http_read("https://catalogue.invalid/index.php?c=SearchList&keyword=tv", short_limits()),
        "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace pricelookup::fetch
