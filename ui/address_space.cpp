#include "ui/address_space.h"

#include <sys/mman.h>
#include <sys/resource.h>

namespace pricelookup::ui {

bool address_space_available(std::size_t bytes) noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    // An inaccessible range counts against the limit like any other, and costs no memory.
    void* range =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return false;
    ::munmap(range, bytes);
    return true;
}

}  // namespace pricelookup::ui
