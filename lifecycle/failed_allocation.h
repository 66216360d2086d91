#pragma once

#include <cstddef>

namespace pricelookup::lifecycle {

// The size of the last allocation that could not be had, for the fatal-error report
// of a handler that ran out of memory. The program's operator new records it before
// it throws std::bad_alloc.
std::size_t last_failed_allocation_size();

}  // namespace pricelookup::lifecycle
