#pragma once

#include <cstddef>

// A block of zeroed memory taken straight from the system and given back whole: memory that a
// task fills in many small pieces and drops at once, which in the C allocator's heaps would stay
// behind as free pieces that the process keeps resident. Its pages are made as they are first
// touched.
class CzeroedPages {
public:
    CzeroedPages() = default;
    ~CzeroedPages() { release(); }
    CzeroedPages(const CzeroedPages&) = delete;
    CzeroedPages& operator=(const CzeroedPages&) = delete;

    // Gives back what is held and takes bytes anew, all zero; false (and nothing held) when the
    // system has no room.
    bool reserve(size_t bytes);
    void release();
    char* data() const { return data_; }
    size_t size() const { return size_; }
    static size_t pageSize();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};
