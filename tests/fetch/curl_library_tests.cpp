#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fetch/curl_library.h"
#include "fetch/proxy_library.h"

namespace pricelookup::fetch::detail {
namespace {

namespace fs = std::filesystem;

struct LoadCase {
    const char* name;
    std::string file;
    const char* why_names;  // what the reason must name
};

// What the loader refuses: each case fails with the table of calls left empty and a
// reason that names what is wrong, so that the program can say it once.
TEST(CurlLibrary, AFileThatIsNotAUsableLibcurlIsRefusedWithItsReason) {
    const fs::path not_a_library = fs::temp_directory_path() / "curl-library-test-text.so";
    std::ofstream(not_a_library) << "not an ELF file\n";
    const LoadCase cases[] = {
        {"missing", "/nowhere/libcurl.so.4", "/nowhere/libcurl.so.4"},
        {"not a library", not_a_library.string(), "curl-library-test-text.so"},
        {"a library without libcurl's functions", "libz.so.1", "curl_global_init"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        CurlCalls calls;
        std::string why;
        EXPECT_FALSE(load_curl_calls(c.file.c_str(), calls, why));
        EXPECT_NE(why.find(c.why_names), std::string::npos) << why;
        EXPECT_EQ(calls.global_init, nullptr);
        EXPECT_EQ(calls.easy_setopt, nullptr);
    }
    fs::remove(not_a_library);
}

TEST(CurlLibrary, TheSystemsLibcurlGivesEveryCall) {
    CurlCalls calls;
    std::string why;
    ASSERT_TRUE(load_curl_calls(curl_library_file, calls, why)) << why;
    for (const void* call :
         {reinterpret_cast<const void*>(calls.global_init),
          reinterpret_cast<const void*>(calls.easy_init),
          reinterpret_cast<const void*>(calls.easy_setopt),
          reinterpret_cast<const void*>(calls.easy_perform),
          reinterpret_cast<const void*>(calls.easy_getinfo),
          reinterpret_cast<const void*>(calls.easy_header),
          reinterpret_cast<const void*>(calls.easy_cleanup),
          reinterpret_cast<const void*>(calls.slist_append),
          reinterpret_cast<const void*>(calls.slist_free_all),
          reinterpret_cast<const void*>(calls.url), reinterpret_cast<const void*>(calls.url_set),
          reinterpret_cast<const void*>(calls.url_get),
          reinterpret_cast<const void*>(calls.url_cleanup),
          reinterpret_cast<const void*>(calls.free)}) {
        EXPECT_NE(call, nullptr);
    }
    EXPECT_EQ(curl_calls() != nullptr, true) << "the process's own table loads as well";
}

// libproxy is loaded the same way, and refused the same way.
TEST(ProxyLibrary, LoadsTheSystemsLibproxyAndRefusesWhatIsNotIt) {
    ProxyCalls calls;
    std::string why;
    ASSERT_TRUE(load_proxy_calls(proxy_library_file, calls, why)) << why;
    EXPECT_NE(calls.factory_new, nullptr);
    EXPECT_NE(calls.get_proxies, nullptr);
    EXPECT_NE(calls.free_proxies, nullptr);
    EXPECT_NE(proxy_calls(), nullptr);

    const LoadCase cases[] = {
        {"missing", "/nowhere/libproxy.so.1", "/nowhere/libproxy.so.1"},
        {"a library without libproxy's functions", "libz.so.1", "px_proxy_factory_new"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyCalls refused;
        std::string reason;
        EXPECT_FALSE(load_proxy_calls(c.file.c_str(), refused, reason));
        EXPECT_NE(reason.find(c.why_names), std::string::npos) << reason;
        EXPECT_EQ(refused.factory_new, nullptr);
    }
}

}  // namespace
}  // namespace pricelookup::fetch::detail
