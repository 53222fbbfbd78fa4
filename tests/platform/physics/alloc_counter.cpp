// Replaces the global allocation functions with counting ones for the whole test program.
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every replaced new takes its memory from malloc, so free is the matching release; GCC cannot
// tell a replacement operator from the library's and warns about the pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}  // namespace

long kw::test::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

// Every form that a delete below may free is replaced, so that the sanitizer build never sees
// its own operator's memory handed to free (std::stable_sort takes the nothrow form).
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
