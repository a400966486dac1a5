#include "platform/AllocatorThresholds.h"

#include "platform/SanitizerAllocator.h"

#if defined(__GLIBC__) && !defined(TARVEL_SANITIZER_ALLOCATOR)
#include <malloc.h>
#endif

namespace platform {

bool fixAllocatorThresholds() {
#if defined(__GLIBC__) && !defined(TARVEL_SANITIZER_ALLOCATOR)
    // Setting either one also stops the allocator from moving both.
    return mallopt(M_MMAP_THRESHOLD, int(kOwnPagesFrom)) == 1 &&
           mallopt(M_TRIM_THRESHOLD, int(kTrimFrom)) == 1;
#else
    return false;
#endif
}

}  // namespace platform
