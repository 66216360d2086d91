// The proxy a fetch uses: libproxy's answers turned into libcurl's, the environment
// variables that come first, and fetches through the tests' own proxy on 127.0.0.1 set
// through the environment. The desktop's settings (GNOME's) are tested in
// desktop_proxy_tests.cpp, each case in a process of its own.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fetch/http_read.h"
#include "fetch/system_proxy.h"
#include "tests/fetch/proxy_exchange.h"
#include "tests/fetch/short_limits.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::fetch {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Reply;
using test::short_limits;

// An ordered list of libproxy answers and the libcurl proxy string expected: an empty string means
// go direct, and no value means no answer could be used.
struct AnswersCase {
    const char* name;
    std::vector<std::string> answers;
    std::optional<std::string> proxy;
};

class UsableProxy : public testing::TestWithParam<AnswersCase> {};

TEST_P(UsableProxy, FirstAnswerLibcurlCanUse) {
    EXPECT_EQ(detail::usable_proxy(GetParam().answers), GetParam().proxy);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UsableProxy,
    testing::Values(AnswersCase{"direct", {"direct://"}, ""},
                    AnswersCase{"http_proxy", {"http://p.example:3128"}, "http://p.example:3128"},
                    AnswersCase{
                        "proxy_before_direct", {"http://p:8080", "direct://"}, "http://p:8080"},
                    AnswersCase{"direct_before_proxy", {"direct://", "http://p:8080"}, ""},
                    AnswersCase{"https_proxy", {"https://p:443"}, "https://p:443"},
                    AnswersCase{"socks_is_socks5", {"socks://s:1080"}, "socks5://s:1080"},
                    AnswersCase{"socks4_as_is", {"socks4://s:1080"}, "socks4://s:1080"},
                    AnswersCase{"credentials_kept", {"http://u:pw@p:3128"}, "http://u:pw@p:3128"},
                    AnswersCase{"pac_and_wpad_skipped",
                                {"pac+http://wpad/proxy.pac", "wpad://", "http://p:3128"},
                                "http://p:3128"},
                    AnswersCase{"unknown_scheme_skipped", {"ftp://p:21", "direct://"}, ""},
                    AnswersCase{"no_host_skipped", {"http://"}, std::nullopt},
                    AnswersCase{"garbage", {"", "p:3128"}, std::nullopt},
                    AnswersCase{"no_answer", {}, std::nullopt}),
    [](const testing::TestParamInfo<AnswersCase>& param) { return std::string(param.param.name); });

// Each case sets one variable and expects whether it counts as naming a proxy for http and for
// https.
struct EnvironmentCase {
    const char* name;
    const char* variable;
    const char* value;
    bool names_http;
    bool names_https;
};

// Clearing the proxy variables before and after each case keeps values from the runner's
// environment or an earlier case from changing the answer.
class EnvironmentProxy : public testing::TestWithParam<EnvironmentCase> {
  protected:
    void SetUp() override { test::clear_proxy_environment(); }
    void TearDown() override { test::clear_proxy_environment(); }
};

TEST_P(EnvironmentProxy, VariablesLibcurlReadsForTheScheme) {
    const EnvironmentCase& c = GetParam();
    ::setenv(c.variable, c.value, 1);
    EXPECT_EQ(detail::environment_names_proxy("http"), c.names_http);
    EXPECT_EQ(detail::environment_names_proxy("https"), c.names_https);
}

// Only lower-case http_proxy counts for http, while both spellings of https_proxy count for https
// and all_proxy counts for both. An empty value or no_proxy alone names no proxy.
INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentProxy,
    testing::Values(EnvironmentCase{"http_proxy", "http_proxy", "http://p:1", true, false},
                    EnvironmentCase{"HTTP_PROXY_ignored", "HTTP_PROXY", "http://p:1", false, false},
                    EnvironmentCase{"https_proxy", "https_proxy", "http://p:1", false, true},
                    EnvironmentCase{"HTTPS_PROXY", "HTTPS_PROXY", "http://p:1", false, true},
                    EnvironmentCase{"all_proxy", "all_proxy", "socks5://p:1", true, true},
                    EnvironmentCase{"ALL_PROXY", "ALL_PROXY", "socks5://p:1", true, true},
                    EnvironmentCase{"empty_value", "http_proxy", "", false, false},
                    EnvironmentCase{"no_proxy_alone", "no_proxy", "*", false, false}),
    [](const testing::TestParamInfo<EnvironmentCase>& param) {
        return std::string(param.param.name);
    });

// Fetches through a proxy named by http_proxy, as before libproxy was asked.
class EnvironmentProxyFetch : public testing::Test {
  protected:
    // The fixture clears the proxy variables around each test so a proxy set by use_proxy cannot
    // leak into later tests. use_proxy points http_proxy at a loopback port.
    void SetUp() override { test::clear_proxy_environment(); }
    void TearDown() override { test::clear_proxy_environment(); }
    static void use_proxy(std::uint16_t port) {
        ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
};

// catalogue.invalid cannot resolve, so getting proxied_page back shows the fetch went through the
// proxy. The check on the recorded request shows an absolute address was sent, with a Host header.
TEST_F(EnvironmentProxyFetch, ProxyCarriesTheSearch) {
    LoopbackServer proxy({test::proxied_reply()});
    use_proxy(proxy.port());
    EXPECT_EQ(http_read(test::search_through_proxy), test::proxied_page());
    ASSERT_EQ(proxy.requests().size(), 1u);
    // rfind(head, 0) == 0 holds only when the request starts with the expected head, whatever
    // headers follow it.
    EXPECT_EQ(proxy.requests()[0].rfind(
                  test::proxied_request_head(test::search_through_proxy, "catalogue.invalid"), 0),
              0u)
        << proxy.requests()[0];
}

TEST_F(EnvironmentProxyFetch, NoProxyGoesDirect) {
    LoopbackServer proxy({test::proxied_reply()});
    use_proxy(proxy.port());
    for (const char* no_proxy : {"127.0.0.1", "*", "localhost,127.0.0.1"}) {
        ::setenv("no_proxy", no_proxy, 1);
        // A fresh server for each value makes each count of one request its own.
        LoopbackServer server(
            {{test::http_response("HTTP/1.0 200 OK", {}, "direct"), Reply::Ending::close}});
        EXPECT_EQ(http_read(server.url("/s")), "direct") << no_proxy;
        EXPECT_EQ(server.requests().size(), 1u) << no_proxy;
    }
    EXPECT_TRUE(proxy.requests().empty());
}

// A refused connection to the proxy must yield an empty result at once, well inside five seconds.
TEST_F(EnvironmentProxyFetch, ProxyThatRefusesGivesNothingAtOnce) {
    use_proxy(test::refusing_port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_read(test::search_through_proxy, short_limits()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// The proxy takes the request and never answers, so the 500 ms total limit of short_limits must
// end the fetch with nothing. The proxy must still have seen exactly one request.
TEST_F(EnvironmentProxyFetch, ProxyThatNeverAnswersEndsAtTheTimeLimit) {
    LoopbackServer proxy({{"", Reply::Ending::stall}});
    use_proxy(proxy.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_read(test::search_through_proxy, short_limits()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(proxy.requests_once(1, 5s).size(), 1u);
}

// A proxy port whose connect never completes: the 200 ms connect limit, not the 30 s total, must
// end the fetch, so it returns empty in under 10 s.
TEST_F(EnvironmentProxyFetch, ProxyWhoseConnectNeverCompletesEndsAtTheConnectLimit) {
    const test::UnansweredPort port;
    use_proxy(port.port());
    FetchLimits limits;
    limits.connect_timeout = 200ms;
    limits.total_timeout = 30s;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(http_read(test::search_through_proxy, limits), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace pricelookup::fetch
