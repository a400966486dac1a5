// Allocation failures go to the editor's out-of-memory box, which shows the size asked for and
// tries again (Retry and Ignore) or asks to quit (Abort). Only the editor program replaces the
// allocator; the sanitizer builds keep their own.
#include <cstdlib>
#include <new>

#include "foundation/ErrorBox.h"

#if !defined(__SANITIZE_ADDRESS__)

void* operator new(std::size_t size) {
    for (;;) {
        // The allocator itself: everything else in the editor allocates through new.
        if (void* memory = std::malloc(size ? size : 1)) return memory;
        onOutOfMemory(size);
    }
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

#endif
