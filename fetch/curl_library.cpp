#include "fetch/curl_library.h"

#include "fetch/library_loader.h"

namespace pricelookup::fetch::detail {

bool load_curl_calls(const char* file, CurlCalls& calls, std::string& why) {
    void* library = open_library(file, why);
    if (library == nullptr) return false;
    const bool all = look_up(library, "curl_global_init", calls.global_init, why) &&
                     look_up(library, "curl_easy_init", calls.easy_init, why) &&
                     look_up(library, "curl_easy_setopt", calls.easy_setopt, why) &&
                     look_up(library, "curl_easy_perform", calls.easy_perform, why) &&
                     look_up(library, "curl_easy_getinfo", calls.easy_getinfo, why) &&
                     look_up(library, "curl_easy_header", calls.easy_header, why) &&
                     look_up(library, "curl_easy_cleanup", calls.easy_cleanup, why) &&
                     look_up(library, "curl_slist_append", calls.slist_append, why) &&
                     look_up(library, "curl_slist_free_all", calls.slist_free_all, why) &&
                     look_up(library, "curl_url", calls.url, why) &&
                     look_up(library, "curl_url_set", calls.url_set, why) &&
                     look_up(library, "curl_url_get", calls.url_get, why) &&
                     look_up(library, "curl_url_cleanup", calls.url_cleanup, why) &&
                     look_up(library, "curl_free", calls.free, why);
    if (!all) {
        close_library(library);
        calls = CurlCalls{};
    }
    return all;
}

const CurlCalls* curl_calls() {
    return load_once<CurlCalls>(curl_library_file, load_curl_calls);
}

}  // namespace pricelookup::fetch::detail
