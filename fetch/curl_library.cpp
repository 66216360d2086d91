#include "fetch/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace pricelookup::fetch::detail {
namespace {

// Looks `name` up in `library` into `call`; false when it is not there.
template <typename Function>
bool look_up(void* library, const char* name, Function& call) {
    void* found = ::dlsym(library, name);
    // POSIX's way from a data pointer to a function pointer.
    static_assert(sizeof found == sizeof call);
    std::memcpy(&call, &found, sizeof call);
    return found != nullptr;
}

}  // namespace

bool load_curl_calls(const char* file, CurlCalls& calls, std::string& why) {
    ::dlerror();
    // Every symbol now: a libcurl that lacks one fails here, not in the middle of a fetch.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        why = error != nullptr ? error : file;
        return false;
    }
    const bool all = look_up(library, "curl_global_init", calls.global_init) &&
                     look_up(library, "curl_easy_init", calls.easy_init) &&
                     look_up(library, "curl_easy_setopt", calls.easy_setopt) &&
                     look_up(library, "curl_easy_perform", calls.easy_perform) &&
                     look_up(library, "curl_easy_getinfo", calls.easy_getinfo) &&
                     look_up(library, "curl_easy_header", calls.easy_header) &&
                     look_up(library, "curl_easy_cleanup", calls.easy_cleanup) &&
                     look_up(library, "curl_slist_append", calls.slist_append) &&
                     look_up(library, "curl_slist_free_all", calls.slist_free_all) &&
                     look_up(library, "curl_url", calls.url) &&
                     look_up(library, "curl_url_set", calls.url_set) &&
                     look_up(library, "curl_url_get", calls.url_get) &&
                     look_up(library, "curl_url_cleanup", calls.url_cleanup) &&
                     look_up(library, "curl_free", calls.free);
    if (!all) {
        const char* error = ::dlerror();
        why = error != nullptr ? error : "a libcurl function is missing";
        ::dlclose(library);
        calls = CurlCalls{};
        return false;
    }
    return true;  // kept loaded for the rest of the process
}

const CurlCalls* curl_calls() {
    static CurlCalls calls;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        loaded = load_curl_calls(curl_library_file, calls, why);
        // The loader names the file and what is wrong with it.
        if (!loaded) std::fprintf(stderr, "%s\n", why.c_str());
    });
    return loaded ? &calls : nullptr;
}

}  // namespace pricelookup::fetch::detail
