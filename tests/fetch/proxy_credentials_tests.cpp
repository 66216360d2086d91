// The proxy credentials that the preview pane is given: the user info of the proxy
// address the fetch uses, read as libcurl reads it, for the proxy host that asks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "fetch/proxy_credentials.h"
#include "tests/support/loopback_server.h"

namespace pricelookup::fetch {
namespace {

// One call to credentials_in: the proxy address as written, the host that asks, and the expected
// user and password, or nothing.
struct AddressCase {
    const char* name;
    const char* proxy_address;
    const char* proxy_host;
    std::optional<ProxyCredentials> credentials;
};

class CredentialsIn : public testing::TestWithParam<AddressCase> {};

// The rows show user and password percent-decoded, the host matched whole but in any case, the
// brackets of an IPv6 literal optional on the asking side, the scheme optional, a user alone
// giving an empty password, and an address with no host giving nothing.
TEST_P(CredentialsIn, UserInfoOfTheProxyThatAsks) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(credentials_in(c.proxy_address, c.proxy_host), c.credentials);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CredentialsIn,
    testing::Values(
        AddressCase{"user_and_password", "http://ann:pw@p.example:3128", "p.example",
                    ProxyCredentials{"ann", "pw"}},
        AddressCase{"percent_decoded", "http://ann%20b:s%40c%3Aret@p:3128", "p",
                    ProxyCredentials{"ann b", "s@c:ret"}},
        AddressCase{"host_in_any_case", "http://ann:pw@Proxy.Example:3128", "proxy.EXAMPLE",
                    ProxyCredentials{"ann", "pw"}},
        AddressCase{"without_scheme", "ann:pw@p:3128", "p", ProxyCredentials{"ann", "pw"}},
        AddressCase{"user_alone", "http://ann@p:3128", "p", ProxyCredentials{"ann", ""}},
        AddressCase{"ipv6_literal", "http://ann:pw@[::1]:3128", "::1",
                    ProxyCredentials{"ann", "pw"}},
        AddressCase{"ipv6_bracketed", "http://ann:pw@[::1]:3128", "[::1]",
                    ProxyCredentials{"ann", "pw"}},
        AddressCase{"no_user", "http://p:3128", "p", std::nullopt},
        AddressCase{"another_host", "http://ann:pw@q:3128", "p", std::nullopt},
        AddressCase{"host_only_prefix", "http://ann:pw@p.example:3128", "p", std::nullopt},
        AddressCase{"unreadable", "http://ann:pw@:3128", "p", std::nullopt},
        AddressCase{"empty", "", "p", std::nullopt}),
    [](const testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.name); });

// The variables are set in the order listed; the scheme of `address` decides which of them the
// fetch uses.
struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> variables;
    const char* address;
    std::optional<ProxyCredentials> credentials;
};

// Clearing both before and after keeps a variable set by one row from reaching the next row or any
// later test of the process.
class EnvironmentCredentials : public testing::TestWithParam<EnvironmentCase> {
  protected:
    void SetUp() override { test::clear_proxy_environment(); }
    void TearDown() override { test::clear_proxy_environment(); }
};

TEST_P(EnvironmentCredentials, VariableTheFetchUsesForTheScheme) {
    const EnvironmentCase& c = GetParam();
    // Overwrite is 1, so a value left in the environment is replaced rather than kept.
    for (const auto& [name, value] : c.variables) ::setenv(name, value, 1);
    // Every proxy address in the table names host "p", so only the choice of variable decides the
    // result. A scheme variable wins over all_proxy whatever the order they were set in, the
    // scheme is read in any case, and when the chosen variable has no user, nothing comes back
    // even though all_proxy has one.
    EXPECT_EQ(proxy_credentials(c.address, "p"), c.credentials);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentCredentials,
    testing::Values(
        EnvironmentCase{"http_proxy",
                        {{"http_proxy", "http://ann:pw@p:1"}},
                        "http://img/a.jpg",
                        ProxyCredentials{"ann", "pw"}},
        EnvironmentCase{"https_proxy",
                        {{"https_proxy", "http://bo:x@p:1"}},
                        "HTTPS://img/a.jpg",
                        ProxyCredentials{"bo", "x"}},
        EnvironmentCase{"HTTPS_PROXY",
                        {{"HTTPS_PROXY", "http://bo:x@p:1"}},
                        "https://img/a.jpg",
                        ProxyCredentials{"bo", "x"}},
        EnvironmentCase{"all_proxy",
                        {{"all_proxy", "http://cy:z@p:1"}},
                        "http://img/a.jpg",
                        ProxyCredentials{"cy", "z"}},
        EnvironmentCase{"scheme_variable_first",
                        {{"all_proxy", "http://cy:z@p:1"}, {"http_proxy", "http://ann:pw@p:1"}},
                        "http://img/a.jpg",
                        ProxyCredentials{"ann", "pw"}},
        EnvironmentCase{"chosen_proxy_without_user",
                        {{"http_proxy", "http://p:1"}, {"all_proxy", "http://cy:z@p:1"}},
                        "http://img/a.jpg",
                        std::nullopt},
        // Nothing in the environment: libproxy's answer (direct, with no desktop settings).
        EnvironmentCase{"no_proxy_at_all", {}, "http://img/a.jpg", std::nullopt}),
    [](const testing::TestParamInfo<EnvironmentCase>& param) {
        // The row's name as the test name, so the rows need names that are unique and valid in
        // gtest.
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace pricelookup::fetch
