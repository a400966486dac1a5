#include "scene/FormFactorCache.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr size_t kCacheLine = 64;

}  // namespace

void CformFactorCache::reset(int32_t patches) {
    store_.release();
    patches_ = std::max(patches, 0);
    rows_.assign(size_t(patches_), nullptr);
    bytes_ = 0;
    made_.store(0, std::memory_order_relaxed);
    prepared_.store(0, std::memory_order_relaxed);
    const int64_t rowBytes = int64_t(patches_) * int64_t(sizeof(float));
    rowStride_ = (size_t(rowBytes) + kCacheLine - 1) / kCacheLine * kCacheLine;
    rowCapacity_ =
        rowBytes == 0
            ? 0
            : int32_t(std::min<int64_t>(patches_, std::max<int64_t>(budget_, 0) / rowBytes));
    // Reserved here, before any pass: its pages are made only as rows are written.
    if (rowCapacity_ > 0 && !store_.reserve(size_t(rowCapacity_) * rowStride_)) rowCapacity_ = 0;
}

float* CformFactorCache::rowFor(int32_t shooter) {
    if (shooter < 0 || shooter >= patches_) return nullptr;
    float*& row = rows_[size_t(shooter)];
    if (!row) {
        const int32_t made = made_.load(std::memory_order_relaxed);
        if (made >= rowCapacity_) return nullptr;  // computed each time
        row = reinterpret_cast<float*>(store_.data() + size_t(made) * rowStride_);
        made_.store(made + 1, std::memory_order_release);
        bytes_ += int64_t(patches_) * int64_t(sizeof(float));
    }
    return row;
}

bool CformFactorCache::prepareRow() {
    const int32_t next = made_.load(std::memory_order_acquire);
    int32_t prepared = prepared_.load(std::memory_order_relaxed);
    if (next >= rowCapacity_ || prepared > next) return false;
    if (!prepared_.compare_exchange_strong(prepared, next + 1, std::memory_order_relaxed))
        return false;
    // A write to each page makes it; copies may write the row meanwhile, so the write puts back
    // the value it finds, as an atomic exchange that fails when a copy got there first.
    char* row = store_.data() + size_t(next) * rowStride_;
    const size_t bytes = size_t(patches_) * sizeof(float);
    const size_t page = CzeroedPages::pageSize();
    for (size_t at = 0; at < bytes; at = (size_t(row + at) / page + 1) * page - size_t(row)) {
        std::atomic_ref<float> entry(*reinterpret_cast<float*>(row + at));
        float seen = entry.load(std::memory_order_relaxed);
        entry.compare_exchange_strong(seen, seen, std::memory_order_relaxed);
    }
    return true;
}
