#pragma once

// TARVEL_SANITIZER_ALLOCATOR is defined in the sanitizer builds, whose runtimes bring an allocator
// of their own in place of the C library's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVEL_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVEL_SANITIZER_ALLOCATOR 1
#endif
#endif
