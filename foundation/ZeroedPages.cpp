/*
 * Maps private anonymous memory, which the kernel hands out zeroed, and unmaps it whole.
 */
#include "foundation/ZeroedPages.h"

#include <sys/mman.h>
#include <unistd.h>

size_t CzeroedPages::pageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

bool CzeroedPages::reserve(size_t bytes) {
    // Releasing first leaves the block empty if the mapping fails.
    release();
    if (bytes == 0) return true;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    data_ = static_cast<char*>(block);
    size_ = bytes;
    return true;
}

void CzeroedPages::release() {
    // munmap needs the mapped length, so size_ is cleared only afterwards.
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}
