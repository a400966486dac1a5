#pragma once

#include <cstddef>

namespace testing_support {

// The bytes that the C allocator (or a sanitizer's, in its builds) has handed out and not had
// back, over every thread: what a task keeps in the heap, whatever the heap keeps around it.
size_t liveHeapBytes();

}  // namespace testing_support
