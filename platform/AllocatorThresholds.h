#pragma once

#include <cstddef>

namespace platform {

// The C allocator's thresholds, fixed for the run: a block of kOwnPagesFrom bytes or more gets
// pages of its own, given back when it is freed, and a heap gives back what lies free at its top
// past kTrimFrom bytes. Left to itself the allocator raises both as large blocks are freed: after
// one lighting run, blocks below the size of its patch array came from the heaps, which kept
// twice that free at their top, and the editor's resident memory went up and down by megabytes
// from one run to the next.
inline constexpr size_t kOwnPagesFrom = size_t(128) << 10;
inline constexpr size_t kTrimFrom = size_t(128) << 10;

// True when the allocator took them; false where it has no such thresholds (the sanitizers').
bool fixAllocatorThresholds();

}  // namespace platform
