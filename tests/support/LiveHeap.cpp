#include "tests/support/LiveHeap.h"

#include "platform/SanitizerAllocator.h"

#if defined(TARVEL_SANITIZER_ALLOCATOR)
#include <cstddef>
// The sanitizer runtimes' own count of live bytes, declared here since GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testing_support {

size_t liveHeapBytes() {
#if defined(TARVEL_SANITIZER_ALLOCATOR)
    // The sanitizers bring their own allocator, which the C library's figures do not see.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

}  // namespace testing_support
