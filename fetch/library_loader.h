#pragma once

// Loading a system library at the first use of it rather than with the program, and
// looking its functions up by name.

#include <cstring>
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

}  // namespace pricelookup::fetch::detail
