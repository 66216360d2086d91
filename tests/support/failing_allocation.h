#pragma once

// The global allocation functions of a test program, replaced so that one chosen
// allocation fails. They live in a source file of their own: where GCC sees them
// beside the code that allocates, it inlines them and then takes the replaced
// operator delete's free() for a mismatched release (-Wmismatched-new-delete).

#include <cstddef>
#include <optional>

namespace pricelookup::test {

// The n-th allocation from now fails, once, with std::bad_alloc.
//   arm_allocation_failure(3); new int; new int; new int /* throws */;
void arm_allocation_failure(long n);

// Disarms; the size the failed allocation asked for, or nothing when none failed.
//   arm_allocation_failure(1); try { new int; } catch (...) {} disarm() -> sizeof(int)
std::optional<std::size_t> disarm_allocation_failure();

}  // namespace pricelookup::test
