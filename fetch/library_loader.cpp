#include "fetch/library_loader.h"

#include <dlfcn.h>

namespace pricelookup::fetch::detail {
namespace {

std::string loader_error(const char* otherwise) {
    const char* error = ::dlerror();
    return error != nullptr ? error : otherwise;
}

}  // namespace

void* open_library(const char* file, std::string& why) {
    ::dlerror();
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) why = loader_error(file);
    return library;
}

void close_library(void* library) {
    if (library != nullptr) ::dlclose(library);
}

namespace loader {

void* symbol(void* library, const char* name, std::string& why) {
    ::dlerror();
    void* found = ::dlsym(library, name);
    if (found == nullptr) why = loader_error(name);
    return found;
}

}  // namespace loader
}  // namespace pricelookup::fetch::detail
