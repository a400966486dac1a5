#include "scene/VoxelGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

namespace {

// Rounding allowance, as a share of the largest coordinate: far above the few float roundings
// that a crossing point carries, far below a cell.
constexpr double kRelativeMargin = 1.0 / 65536;
constexpr double kAbsoluteMargin = 1.0 / (1 << 20);

bool finite(const Cvector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double at(const Cvector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

double magnitude(const Cvector3& v) {
    return std::max({std::fabs(double(v.x)), std::fabs(double(v.y)), std::fabs(double(v.z))});
}

}  // namespace

void CvoxelGrid::clear() {
    std::vector<uint32_t>().swap(cellStart_);
    std::vector<CblockerEntry>().swap(cellPatches_);
    std::vector<double>().swap(patchBoxes_);
    patches_ = nullptr;
    patchCount_ = 0;
    cellCount_ = 0;
    for (int axis = 0; axis < 3; ++axis) {
        n_[axis] = 0;
        min_[axis] = max_[axis] = size_[axis] = 0;
    }
    margin_ = 0;
}

CpatchList CvoxelGrid::cell(int64_t index) const {
    if (index < 0 || index >= cellCount_) return {};
    const uint32_t begin = cellStart_[size_t(index)];
    return {cellPatches_.data() + begin, int32_t(cellStart_[size_t(index) + 1] - begin)};
}

int32_t CvoxelGrid::cellOf(int axis, double coordinate) const {
    const double v = (coordinate - min_[axis]) / size_[axis];
    if (!(v > 0)) return 0;
    if (v >= double(n_[axis] - 1)) return n_[axis] - 1;
    return int32_t(v);
}

void CvoxelGrid::build(const CradiosityPatch* patches, int32_t count, const Cvector3& minimum,
                       const Cvector3& maximum) {
    clear();
    patches_ = patches;
    patchCount_ = count;
    patchBoxes_.assign(size_t(std::max(count, 0)) * 6, 0.0);

    // The patches that can hide something, their boxes, the largest extent on each axis.
    std::vector<int32_t> listed;
    double low[3], high[3], extent[3] = {0, 0, 0};
    const bool givenBox = finite(minimum) && finite(maximum) && minimum.x <= maximum.x &&
                          minimum.y <= maximum.y && minimum.z <= maximum.z;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = givenBox ? at(minimum, axis) : HUGE_VAL;
        high[axis] = givenBox ? at(maximum, axis) : -HUGE_VAL;
    }
    for (int32_t j = 0; j < count; ++j) {
        const CradiosityPatch& patch = patches[j];
        if (patch.inert() || patch.seeThrough) continue;
        listed.push_back(j);
        double* box = &patchBoxes_[size_t(j) * 6];
        for (int axis = 0; axis < 3; ++axis) {
            box[axis] = box[axis + 3] = at(patch.corners[0], axis);
            for (int c = 1; c < patch.cornerCount; ++c) {
                box[axis] = std::min(box[axis], at(patch.corners[c], axis));
                box[axis + 3] = std::max(box[axis + 3], at(patch.corners[c], axis));
            }
            extent[axis] = std::max(extent[axis], box[axis + 3] - box[axis]);
            low[axis] = std::min(low[axis], box[axis]);
            high[axis] = std::max(high[axis], box[axis + 3]);
        }
    }
    if (listed.empty()) return;  // nothing can hide anything

    double largest = 0, reach = 0;
    for (int axis = 0; axis < 3; ++axis) {
        largest = std::max(largest, extent[axis]);
        reach = std::max({reach, std::fabs(low[axis]), std::fabs(high[axis])});
    }
    margin_ = reach * kRelativeMargin + kAbsoluteMargin;
    // A scene flat on an axis (floors alone) has patches of no extent along it: the cells keep a
    // positive size there, a share of the largest patch, and cover each patch's widened box.
    const double smallest = std::max(largest / 8, 1.0);
    for (int axis = 0; axis < 3; ++axis) {
        min_[axis] = low[axis] - margin_;
        max_[axis] = high[axis] + margin_;
        size_[axis] = std::max(extent[axis], smallest) + 2 * margin_;
    }
    // From here on the boxes are widened by the margin, as every use takes them.
    for (int32_t j : listed) {
        double* box = &patchBoxes_[size_t(j) * 6];
        for (int axis = 0; axis < 3; ++axis) {
            box[axis] -= margin_;
            box[axis + 3] += margin_;
        }
    }
    for (;;) {
        int64_t total = 1;
        bool fits = true;
        for (int axis = 0; axis < 3; ++axis) {
            const double cells = std::trunc((max_[axis] - min_[axis]) / size_[axis] + 0.5) + 1;
            if (!(cells <= double(kMaxCells))) {
                fits = false;
                break;
            }
            n_[axis] = int32_t(cells);
            total *= n_[axis];
            if (total > kMaxCells) {
                fits = false;
                break;
            }
        }
        if (fits) {
            cellCount_ = total;
            break;
        }
        // Too many cells: larger ones, as many times as it takes.
        for (double& size : size_) size *= 1.5;
    }

    // Each patch in every cell that its widened box touches; two passes, count then fill, so
    // that one array holds every cell's list.
    std::vector<uint32_t> fill(size_t(cellCount_) + 1, 0);
    auto forEachCell = [&](int32_t j, auto&& visit) {
        const double* box = &patchBoxes_[size_t(j) * 6];
        int32_t from[3], to[3];
        for (int axis = 0; axis < 3; ++axis) {
            from[axis] = cellOf(axis, box[axis]);
            to[axis] = cellOf(axis, box[axis + 3]);
        }
        for (int32_t z = from[2]; z <= to[2]; ++z)
            for (int32_t y = from[1]; y <= to[1]; ++y)
                for (int32_t x = from[0]; x <= to[0]; ++x)
                    visit(x + (int64_t(y) + int64_t(z) * n_[1]) * n_[0]);
    };
    for (int32_t j : listed) forEachCell(j, [&](int64_t c) { ++fill[size_t(c) + 1]; });
    for (size_t c = 1; c < fill.size(); ++c) fill[c] += fill[c - 1];
    cellStart_ = fill;
    cellPatches_.resize(cellStart_.back());
    for (int32_t j : listed) {
        const CradiosityPatch& patch = patches[j];
        const CblockerEntry entry{patch.normal, -vecDot(patch.normal, patch.centre), j,
                                  patch.oneSided};
        forEachCell(j, [&](int64_t c) { cellPatches_[fill[size_t(c)]++] = entry; });
    }
    // Each cell's patches of one plane side by side, so that they share one crossing point (the
    // order within a cell changes no answer).
    auto key = [](const CblockerEntry& e) {
        return std::make_tuple(
            std::bit_cast<uint32_t>(e.offset), std::bit_cast<uint32_t>(e.normal.x),
            std::bit_cast<uint32_t>(e.normal.y), std::bit_cast<uint32_t>(e.normal.z), e.patch);
    };
    for (int64_t c = 0; c < cellCount_; ++c)
        std::sort(cellPatches_.begin() + cellStart_[size_t(c)],
                  cellPatches_.begin() + cellStart_[size_t(c) + 1],
                  [&](const CblockerEntry& a, const CblockerEntry& b) { return key(a) < key(b); });
}

bool CvoxelGrid::cuts(int32_t j, const Cvector3& a, const Cvector3& b) const {
    const CradiosityPatch& patch = patches_[j];
    const Cvector3& n = patch.normal;
    const float w = -vecDot(n, patch.centre);
    const float ha = vecDot(n, a) + w;
    const float hb = vecDot(n, b) + w;
    return crossesPlane(patch.oneSided != 0, ha, hb) && onPatch(j, crossingPoint(ha, hb, a, b));
}

Cvector3 CvoxelGrid::crossingPoint(float ha, float hb, const Cvector3& a, const Cvector3& b) {
    const float wa = std::fabs(hb), wb = std::fabs(ha), sum = wa + wb;
    const Cvector3 p = a * wa + b * wb;
    return {p.x / sum, p.y / sum, p.z / sum};
}

bool CvoxelGrid::onPatch(int32_t j, const Cvector3& crossing) const {
    // A crossing that its edges accept lies on the patch, within rounding; the box keeps a
    // twisted quad, whose edges may bound an endless strip, to its own place. The box is
    // asked first: of the patches of one plane (a floor of tiles) it turns away all but one.
    const double* box = &patchBoxes_[size_t(j) * 6];
    for (int axis = 0; axis < 3; ++axis) {
        const double v = at(crossing, axis);
        if (v < box[axis] || v > box[axis + 3]) return false;
    }
    return patches_[j].contains(crossing);
}

bool CvoxelGrid::cellBlocks(const CpatchList& list, const Cvector3& from, const Cvector3& to,
                            int32_t excluded1, int32_t excluded2) const {
    // Patches of one plane (a floor of tiles) stand together in the list and share the ends'
    // heights over it and the crossing point: both are worked out once a plane.
    const CblockerEntry* plane = nullptr;
    float ha = 0, hb = 0;
    bool crossingKnown = false;
    Cvector3 crossing;
    for (int32_t i = 0; i < list.count; ++i) {
        const CblockerEntry& e = list.entries[i];
        if (!plane || !(e.offset == plane->offset && e.normal == plane->normal)) {
            plane = &e;
            // The ends' heights over the plane, as cuts computes them.
            ha = vecDot(e.normal, from) + e.offset;
            hb = vecDot(e.normal, to) + e.offset;
            crossingKnown = false;
        }
        if (!crossesPlane(e.oneSided != 0, ha, hb) || e.patch == excluded1 || e.patch == excluded2)
            continue;
        if (!crossingKnown) {
            crossing = crossingPoint(ha, hb, from, to);
            crossingKnown = true;
        }
        if (onPatch(e.patch, crossing)) return true;
    }
    return false;
}

bool CvoxelGrid::isBlockedBruteForce(const Cvector3& from, const Cvector3& to, int32_t excluded1,
                                     int32_t excluded2) const {
    for (int32_t j = 0; j < patchCount_; ++j) {
        const CradiosityPatch& patch = patches_[j];
        if (patch.inert() || patch.seeThrough || j == excluded1 || j == excluded2) continue;
        if (cuts(j, from, to)) return true;
    }
    return false;
}

bool CvoxelGrid::isBlocked(const Cvector3& from, const Cvector3& to, int32_t excluded1,
                           int32_t excluded2) const {
    if (cellCount_ == 0 || !finite(from) || !finite(to)) return false;
    // The walk's allowance covers the rounding of a crossing point on this segment.
    const double slack = std::max(magnitude(from), magnitude(to)) * kRelativeMargin + margin_;

    // Only the part of the segment inside the grid can meet a patch.
    double a[3], d[3], t0 = 0, t1 = 1;
    for (int axis = 0; axis < 3; ++axis) {
        a[axis] = at(from, axis);
        d[axis] = at(to, axis) - a[axis];
        const double lo = min_[axis] - 2 * slack, hi = max_[axis] + 2 * slack;
        if (d[axis] == 0) {
            if (a[axis] < lo || a[axis] > hi) return false;
            continue;
        }
        double ta = (lo - a[axis]) / d[axis], tb = (hi - a[axis]) / d[axis];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) return false;

    double start[3], span[3];
    int32_t steps = 0;
    for (int axis = 0; axis < 3; ++axis) {
        start[axis] = a[axis] + d[axis] * t0;
        span[axis] = d[axis] * (t1 - t0);
        const int32_t c0 = cellOf(axis, start[axis]);
        const int32_t c1 = cellOf(axis, start[axis] + span[axis]);
        steps = std::max(steps, c1 > c0 ? c1 - c0 : c0 - c1);
    }
    // k equal steps, k the most cells crossed on any axis; each step tests the cells of its
    // widened box that the step before did not.
    const int32_t k = std::max(steps, 1);
    int32_t last[6] = {1, 1, 1, 0, 0, 0};  // an empty range
    for (int32_t i = 1; i <= k; ++i) {
        int32_t range[6];
        for (int axis = 0; axis < 3; ++axis) {
            const double p = start[axis] + span[axis] * (double(i - 1) / k);
            const double q = start[axis] + span[axis] * (double(i) / k);
            range[axis] = cellOf(axis, std::min(p, q) - slack);
            range[axis + 3] = cellOf(axis, std::max(p, q) + slack);
        }
        for (int32_t z = range[2]; z <= range[5]; ++z)
            for (int32_t y = range[1]; y <= range[4]; ++y)
                for (int32_t x = range[0]; x <= range[3]; ++x) {
                    if (x >= last[0] && x <= last[3] && y >= last[1] && y <= last[4] &&
                        z >= last[2] && z <= last[5])
                        continue;
                    const int64_t c = x + (int64_t(y) + int64_t(z) * n_[1]) * n_[0];
                    if (cellBlocks(cell(c), from, to, excluded1, excluded2)) return true;
                }
        std::copy(range, range + 6, last);
    }
    return false;
}
