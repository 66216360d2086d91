#pragma once

// libcurl, loaded the first time a fetch needs it rather than with the program. Linked,
// it brings 26 libraries along (TLS, Kerberos, LDAP, SSH, IDN, ...) whose loading and
// set-up cost every start about 6 ms of CPU before the window can show; the first
// fetch comes after the user's first search. The calls are made through the table
// below: the same functions of libcurl's API, with the same arguments.

#include <curl/curl.h>

#include <string>

namespace pricelookup::fetch::detail {

// The libcurl functions the fetch uses.
struct CurlCalls {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_header) easy_header = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

// The system's libcurl, as the program was built against it.
inline constexpr const char* curl_library_file = "libcurl.so.4";

// Loads libcurl from `file` and looks its functions up; false, with what went wrong in
// `why`, when the file cannot be loaded or lacks one of them.
//   load_curl_calls("libcurl.so.4", calls, why)   -> true
//   load_curl_calls("/nowhere/libcurl.so.4", ...) -> false, why "...: cannot open shared object
//   file..."
bool load_curl_calls(const char* file, CurlCalls& calls, std::string& why);

// The calls of the system's libcurl, loaded the first time; nullptr when it cannot be
// loaded, which one line on standard error says once, with the file and why: every
// fetch then fails as one without a network.
//   if (const CurlCalls* curl = curl_calls()) curl->easy_init();
const CurlCalls* curl_calls();

}  // namespace pricelookup::fetch::detail
