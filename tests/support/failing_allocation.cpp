/*
 * Makes one chosen allocation fail by counting allocations inside the replaced global operator
 * new. That allocation throws std::bad_alloc and its requested size is recorded. A count of 0
 * leaves every allocation to malloc.
 */
#include "tests/support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace pricelookup::test {
namespace {
// 0 means disarmed. A positive n counts down, and the allocation that brings it to 0 fails.
long allocations_to_failure = 0;
std::optional<std::size_t> failed_size;
}  // namespace

void arm_allocation_failure(long n) {
    failed_size.reset();
    allocations_to_failure = n;
}

std::optional<std::size_t> disarm_allocation_failure() {
    allocations_to_failure = 0;
    return failed_size;
}

}  // namespace pricelookup::test

// Every plain and array form is replaced, so that nothing allocated by one
// allocator is released by the other.
void* operator new(std::size_t size) {
    using namespace pricelookup::test;
    // With n = 3, the first two calls bring the count to 2 and 1 and succeed, and the third
    // reaches 0 and throws. The count then stays 0, so later calls succeed.
    if (allocations_to_failure > 0 && --allocations_to_failure == 0) {
        failed_size = size;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, so a zero-size request asks for one byte and new still returns a
    // non-null block.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
