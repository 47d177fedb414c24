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

void* allocate(std::size_t size, std::size_t alignment) noexcept {
    ++attempts;
    if (fail_at != 0 && attempts == fail_at) {
        failed = true;
        return nullptr;
    }
    size = size == 0 ? 1 : size;
    void* block = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        // aligned_alloc wants a size that is a multiple of the alignment.
        block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    } else {
        block = std::malloc(size);
    }
    if (block) {
        ++live;
    }
    return block;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
    void* block = allocate(size, alignment);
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

void* operator new(std::size_t size) {
    return allocate_or_throw(size, 0);
}
void* operator new[](std::size_t size) {
    return allocate_or_throw(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate_or_throw(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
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
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
