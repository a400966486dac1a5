#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TARVEL_ALLOCATOR_HOOKS 1
#endif
#endif

#if defined(TARVEL_ALLOCATOR_HOOKS)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

}  // namespace

#if defined(TARVEL_ALLOCATOR_HOOKS)
// clang's ThreadSanitizer runtime is linked statically and brings its own allocation functions,
// which cannot be replaced: its allocator's hooks count instead.
namespace {

void countAllocation(const volatile void*, size_t) {
    if (g_counting) ++g_allocations;
}
void ignoreRelease(const volatile void*) {}

const int g_hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);

}  // namespace
#else
// The replaceable global allocation functions, forwarding to the C allocator underneath and
// counting while asked to. The compiler cannot see that new and delete here are a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The no-throw form too (std::stable_sort asks for its buffer so), as its memory comes back
// through the delete above.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#endif

namespace testing_support {

void startCountingAllocations() {
    g_allocations = 0;
    g_counting = true;
}

long stopCountingAllocations() {
    g_counting = false;
    return g_allocations;
}

}  // namespace testing_support
