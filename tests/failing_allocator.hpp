// Test support: the global allocation functions replaced by ones that can make the n-th
// allocation from a chosen point fail, and that count the blocks still alive, so a test can
// see that a call which ran out of memory gave back everything it took.
#pragma once

#include <cstddef>

namespace kwo_test {

// From now on the n-th allocation (1: the next one) fails: operator new throws
// std::bad_alloc and the nothrow forms return null. 0 lets every allocation succeed.
void fail_allocation(std::size_t n) noexcept;

// Allocations attempted since the last fail_allocation.
std::size_t allocations_since_armed() noexcept;

// Whether the armed allocation has been reached and failed.
bool allocation_failed() noexcept;

// Blocks from operator new that are not released yet.
std::size_t live_allocations() noexcept;

} // namespace kwo_test
