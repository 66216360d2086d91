#pragma once

// Loading a system library at the first use of it rather than with the program, and
// looking its functions up by name.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace pricelookup::fetch::detail {

// Opens `file` with every symbol bound now, so that a library that lacks one fails here
// and not in the middle of a fetch; nullptr, with the loader's reason (which names the
// file) in `why`, when it cannot be loaded. The library stays loaded.
//   open_library("libcurl.so.4", why) -> a handle for look_up
void* open_library(const char* file, std::string& why);

// Looks the function `name` up in `library` into `call`; false, with the loader's reason
// in `why`, when the library has none of that name.
//   look_up(library, "curl_easy_init", calls.easy_init, why) -> true
template <typename Function>
bool look_up(void* library, const char* name, Function& call, std::string& why);

// Closes a library opened by open_library whose functions turned out not to be usable.
void close_library(void* library);

// The calls of the library `file`, loaded by `load` the first time any thread asks, or
// nullptr when they cannot be: then one line on standard error says why, once. One
// library for each kind of calls: the calls are kept per `Calls` type.
//   load_once<CurlCalls>(curl_library_file, load_curl_calls) -> the calls, or nullptr
template <typename Calls>
const Calls* load_once(const char* file, bool (*load)(const char*, Calls&, std::string&));

namespace loader {
void* symbol(void* library, const char* name, std::string& why);
}  // namespace loader

template <typename Function>
bool look_up(void* library, const char* name, Function& call, std::string& why) {
    void* found = loader::symbol(library, name, why);
    // POSIX's way from a data pointer to a function pointer.
    static_assert(sizeof found == sizeof call);
    std::memcpy(&call, &found, sizeof call);
    return found != nullptr;
}

template <typename Calls>
const Calls* load_once(const char* file, bool (*load)(const char*, Calls&, std::string&)) {
    static Calls calls;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [file, load] {
        std::string why;
        loaded = load(file, calls, why);
        // The loader names the file and what is wrong with it.
        if (!loaded) std::fprintf(stderr, "%s\n", why.c_str());
    });
    return loaded ? &calls : nullptr;
}

}  // namespace pricelookup::fetch::detail
