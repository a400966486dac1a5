#include "scene/BlockCell.h"

#include <cmath>

namespace {

// Far enough outside the grid to stay outside after adding the centre, and to leave room for
// neighbour offsets without overflow.
constexpr double kFarOutside = 1 << 30;

int32_t worldToCellAxis(float v) {
    double value = v;
    if (std::isnan(value)) return -1;
    double n =
        value > 0 ? std::trunc((value + 256) / kCellSize) : -std::trunc((256 - value) / kCellSize);
    if (n > kFarOutside) n = kFarOutside;
    if (n < -kFarOutside) n = -kFarOutside;
    return kGridCentre + static_cast<int32_t>(n);
}

}  // namespace

CcellCoord worldToCell(float x, float y, float z) {
    return {worldToCellAxis(x), worldToCellAxis(y), worldToCellAxis(z)};
}

Cvector3 cellCentre(const CcellCoord& c) {
    // In double: cells far outside the grid must not overflow.
    return Cvector3(static_cast<float>((double(c.x) - kGridCentre) * kCellSize),
                    static_cast<float>((double(c.y) - kGridCentre) * kCellSize + 256),
                    static_cast<float>((double(c.z) - kGridCentre) * kCellSize));
}
