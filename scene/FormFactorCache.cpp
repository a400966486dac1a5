#include "scene/FormFactorCache.h"

#include <algorithm>
#include <cstdlib>

void CformFactorCache::reset(int32_t patches) {
    decltype(rows_)().swap(rows_);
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
        row.reset(static_cast<float*>(std::calloc(size_t(patches_), sizeof(float))));
        if (!row) return nullptr;  // computed each time, as past the budget
        bytes_ += size;
    }
    return row.get();
}
