#include "scene/FormFactorCache.h"

#include <algorithm>
#include <cstdlib>

CformFactorCache::~CformFactorCache() {
    std::free(prepared_.load(std::memory_order_acquire));
}

void CformFactorCache::reset(int32_t patches) {
    decltype(rows_)().swap(rows_);
    std::free(prepared_.exchange(nullptr, std::memory_order_acq_rel));
    patches_ = std::max(patches, 0);
    rows_.resize(size_t(patches_));
    bytes_ = 0;
}

float* CformFactorCache::rowFor(int32_t shooter) {
    if (shooter < 0 || shooter >= patches_) return nullptr;
    auto& row = rows_[size_t(shooter)];
    if (!row) {
        const int64_t size = int64_t(patches_) * int64_t(sizeof(float));
        if (bytes_ + size > budget_) return nullptr;
        float* prepared = prepared_.exchange(nullptr, std::memory_order_acq_rel);
        row.reset(prepared ? prepared
                           : static_cast<float*>(std::calloc(size_t(patches_), sizeof(float))));
        if (!row) return nullptr;  // computed each time, as past the budget
        bytes_ += size;
    }
    return row.get();
}

bool CformFactorCache::prepareRow() {
    if (patches_ == 0 || prepared_.load(std::memory_order_relaxed)) return false;
    // A row from the heap is cleared by calloc, which touches its pages here rather than on the
    // thread that takes it.
    float* row = static_cast<float*>(std::calloc(size_t(patches_), sizeof(float)));
    if (!row) return false;
    float* none = nullptr;
    if (prepared_.compare_exchange_strong(none, row, std::memory_order_acq_rel)) return true;
    std::free(row);
    return false;
}
