#include "scene/FormFactorCache.h"

#include <algorithm>

void CformFactorCache::reset(int32_t patches) {
    std::vector<std::unique_ptr<float[]>>().swap(rows_);
    patches_ = std::max(patches, 0);
    rows_.resize(size_t(patches_));
    bytes_ = 0;
}

float* CformFactorCache::rowFor(int32_t shooter) {
    if (shooter < 0 || shooter >= patches_) return nullptr;
    std::unique_ptr<float[]>& row = rows_[size_t(shooter)];
    if (!row) {
        const int64_t size = int64_t(patches_) * int64_t(sizeof(float));
        if (bytes_ + size > budget_) return nullptr;
        row.reset(new float[size_t(patches_)]);
        std::fill_n(row.get(), patches_, kUnknown);
        bytes_ += size;
    }
    return row.get();
}
