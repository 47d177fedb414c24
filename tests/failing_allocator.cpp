/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail
 * and count the blocks still alive. The forms of new defined here go through allocate, which
 * counts the attempt before it refuses it or calls malloc; the delete forms end in release.
 */
#include "failing_allocator.hpp"

#include <cstdlib>
#include <new>

namespace kwo_test {
namespace {

// The test binary is single-threaded, so plain counters do.
std::size_t fail_at = 0;
std::size_t attempts = 0;
bool failed = false;
std::size_t live = 0;

void* allocate(std::size_t size) noexcept {
    ++attempts;
    // Equality makes one attempt fail per arming: with fail_at 3, attempts 1 and 2 succeed, 3
    // returns null and 4 succeeds again.
    if (fail_at != 0 && attempts == fail_at) {
        failed = true;
        return nullptr;
    }
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block) {
        ++live;
    }
    return block;
}

void* allocate_or_throw(std::size_t size) {
    void* block = allocate(size);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void release(void* block) noexcept {
    if (block) {
        --live;
        std::free(block);
    }
}

} // namespace

// live keeps its value, since blocks taken before arming may be released after it and would wrap
// the unsigned count.
void fail_allocation(std::size_t n) noexcept {
    fail_at = n;
    attempts = 0;
    failed = false;
}

std::size_t allocations_since_armed() noexcept {
    return attempts;
}

bool allocation_failed() noexcept {
    return failed;
}

std::size_t live_allocations() noexcept {
    return live;
}

} // namespace kwo_test

using kwo_test::allocate;
using kwo_test::allocate_or_throw;
using kwo_test::release;

// The library never asks for over-aligned blocks, so the aligned forms stay the standard ones.
void* operator new(std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}

void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
