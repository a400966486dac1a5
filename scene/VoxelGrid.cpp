#include "scene/VoxelGrid.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

#include "scene/WorkerPool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The float nearest above or at v, and nearest below or at v: for a float f, f < v exactly when
// f < floatAbove(v), and f > v exactly when f > floatBelow(v).
float floatAbove(double v) {
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}
float floatBelow(double v) {
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}

double magnitude(const Cvector3& v) {
    return std::max({std::fabs(double(v.x)), std::fabs(double(v.y)), std::fabs(double(v.z))});
}

}  // namespace

void CvoxelGrid::clear() {
    std::vector<uint32_t>().swap(cellStart_);
    std::vector<CblockerPlane>().swap(cellPlanes_);
    std::vector<CblockerPatch>().swap(planePatches_);
    std::vector<CpatchShape>().swap(shapes_);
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

CplaneList CvoxelGrid::cell(int64_t index) const {
    if (index < 0 || index >= cellCount_) return {};
    const uint32_t begin = cellStart_[size_t(index)];
    return {cellPlanes_.data() + begin, int32_t(cellStart_[size_t(index) + 1] - begin)};
}

int32_t CvoxelGrid::cellOf(int axis, double coordinate) const {
    const double v = (coordinate - min_[axis]) / size_[axis];
    if (!(v > 0)) return 0;
    if (v >= double(n_[axis] - 1)) return n_[axis] - 1;
    return int32_t(v);
}

void CvoxelGrid::build(const CradiosityPatch* patches, int32_t count, const Cvector3& minimum,
                       const Cvector3& maximum, CworkerPool* pool) {
    // body(begin, end) over [0, n), on the pool's threads when there is one.
    auto forRange = [pool](int64_t n, const std::function<void(int32_t, int32_t)>& body) {
        if (pool)
            pool->run(int32_t(n), body);
        else if (n > 0)
            body(0, int32_t(n));
    };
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
    const std::vector<uint32_t> entryStart = fill;
    // A patch as a cell lists it, with its plane, before the cell's patches gather by plane.
    // Plain floats, so that an array of them can be left unset until written.
    struct Entry {
        float nx, ny, nz;
        float offset;
        int32_t patch, oneSided;
    };
    // Left unset: every entry is written once below, by the thread that lists its patch, which
    // also takes the page faults of fresh memory (far dearer than the writes on some machines).
    const size_t entryCount = entryStart.back();
    const std::unique_ptr<Entry[]> entries(new Entry[entryCount]);
    shapes_.assign(size_t(count), CpatchShape());
    // A cell's entries land in any order here: they are sorted by plane and patch below.
    auto listPatch = [&](int32_t j) {
        const CradiosityPatch& patch = patches[j];
        const Cvector3& n = patch.normal;
        const Entry entry{n.x, n.y, n.z, -vecDot(n, patch.centre), j, patch.oneSided};
        CpatchShape& shape = shapes_[size_t(j)];
        const double* box = &patchBoxes_[size_t(j) * 6];
        for (int axis = 0; axis < 3; ++axis) {
            shape.low[axis] = floatAbove(box[axis]);
            shape.high[axis] = floatBelow(box[axis + 3]);
        }
        for (int i = 0; i < patch.cornerCount; ++i) {
            shape.edgeX[i] = patch.edgeNormals[i].x;
            shape.edgeY[i] = patch.edgeNormals[i].y;
            shape.edgeZ[i] = patch.edgeNormals[i].z;
            shape.edgeOffset[i] = patch.edgeOffsets[i];
        }
        forEachCell(j, [&](int64_t c) {
            entries[std::atomic_ref<uint32_t>(fill[size_t(c)])
                        .fetch_add(1, std::memory_order_relaxed)] = entry;
        });
    };
    forRange(int64_t(listed.size()), [&](int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) listPatch(listed[size_t(k)]);
    });
    // Each cell's patches of one plane (the same bits) side by side, then one plane record for
    // each such run (the order within a cell changes no answer).
    auto key = [](const Entry& e) {
        return std::make_tuple(std::bit_cast<uint32_t>(e.offset), std::bit_cast<uint32_t>(e.nx),
                               std::bit_cast<uint32_t>(e.ny), std::bit_cast<uint32_t>(e.nz),
                               e.patch);
    };
    auto samePlane = [](const Entry& a, const Entry& b) {
        return std::bit_cast<uint32_t>(a.offset) == std::bit_cast<uint32_t>(b.offset) &&
               std::bit_cast<uint32_t>(a.nx) == std::bit_cast<uint32_t>(b.nx) &&
               std::bit_cast<uint32_t>(a.ny) == std::bit_cast<uint32_t>(b.ny) &&
               std::bit_cast<uint32_t>(a.nz) == std::bit_cast<uint32_t>(b.nz);
    };
    // Whether the entry at e, of a cell's sorted entries from begin, starts a plane of its own.
    auto startsPlane = [&](const Entry* begin, const Entry* e) {
        return e == begin || !samePlane(*e, *(e - 1));
    };
    // A cell's entries sorted, and the planes among them counted; then, once every cell's place
    // in the one array is known, each cell's plane records and patches written there.
    auto cellEntries = [&](int64_t c) {
        return std::pair(entries.get() + entryStart[size_t(c)],
                         entries.get() + entryStart[size_t(c) + 1]);
    };
    cellStart_.assign(size_t(cellCount_) + 1, 0);
    forRange(cellCount_, [&](int32_t first, int32_t last) {
        for (int32_t c = first; c < last; ++c) {
            const auto [begin, end] = cellEntries(c);
            std::sort(begin, end, [&](const Entry& a, const Entry& b) { return key(a) < key(b); });
            uint32_t planes = 0;
            for (auto e = begin; e != end; ++e) planes += startsPlane(begin, e);
            cellStart_[size_t(c) + 1] = planes;
        }
    });
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellPlanes_.resize(cellStart_.back());
    planePatches_.resize(entryCount);
    forRange(cellCount_, [&](int32_t first, int32_t last) {
        for (int32_t c = first; c < last; ++c) {
            const auto [begin, end] = cellEntries(c);
            uint32_t nextPlane = cellStart_[size_t(c)];
            CblockerPlane* plane = nullptr;
            for (auto e = begin; e != end; ++e) {
                const uint32_t at = entryStart[size_t(c)] + uint32_t(e - begin);
                if (startsPlane(begin, e)) {
                    plane = &cellPlanes_[nextPlane++];
                    plane->normal = {e->nx, e->ny, e->nz};
                    plane->offset = e->offset;
                    for (int axis = 0; axis < 3; ++axis) {
                        plane->low[axis] = HUGE_VALF;
                        plane->high[axis] = -HUGE_VALF;
                    }
                    plane->first = at;
                }
                const CpatchShape& shape = shapes_[size_t(e->patch)];
                for (int axis = 0; axis < 3; ++axis) {
                    plane->low[axis] = std::min(plane->low[axis], shape.low[axis]);
                    plane->high[axis] = std::max(plane->high[axis], shape.high[axis]);
                }
                ++plane->count;
                planePatches_[at] = {e->patch, e->oneSided};
            }
        }
    });
}

bool CvoxelGrid::cuts(int32_t j, const Cvector3& a, const Cvector3& b) const {
    const CradiosityPatch& patch = patches_[j];
    const Cvector3& n = patch.normal;
    const float w = -vecDot(n, patch.centre);
    const float ha = vecDot(n, a) + w;
    const float hb = vecDot(n, b) + w;
    if (!crossesPlane(patch.oneSided != 0, ha, hb)) return false;
    const Cvector3 crossing = crossingPoint(ha, hb, a, b);
    const double* box = &patchBoxes_[size_t(j) * 6];
    for (int axis = 0; axis < 3; ++axis) {
        const double v = at(crossing, axis);
        if (v < box[axis] || v > box[axis + 3]) return false;
    }
    return patch.contains(crossing);
}

bool CvoxelGrid::onPatch(int32_t patch, const Cvector3& crossing) const {
    // A crossing that its edges accept lies on the patch, within rounding; the box keeps a
    // twisted quad, whose edges may bound an endless strip, to its own place. The box is
    // asked first: of the patches of one plane (a floor of tiles) it turns away all but one.
    const CpatchShape& s = shapes_[size_t(patch)];
    if (crossing.x < s.low[0] || crossing.x > s.high[0] || crossing.y < s.low[1] ||
        crossing.y > s.high[1] || crossing.z < s.low[2] || crossing.z > s.high[2])
        return false;
        // Each edge as CradiosityPatch::contains computes it: (x nx + y ny) + z nz, plus the
        // offset.
#if defined(__SSE2__)
    const __m128 h =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(crossing.x), _mm_load_ps(s.edgeX)),
                                         _mm_mul_ps(_mm_set1_ps(crossing.y), _mm_load_ps(s.edgeY))),
                              _mm_mul_ps(_mm_set1_ps(crossing.z), _mm_load_ps(s.edgeZ))),
                   _mm_load_ps(s.edgeOffset));
    return _mm_movemask_ps(_mm_cmpge_ps(h, _mm_setzero_ps())) == 0xF;
#else
    for (int i = 0; i < 4; ++i)
        if (!(crossing.x * s.edgeX[i] + crossing.y * s.edgeY[i] + crossing.z * s.edgeZ[i] +
                  s.edgeOffset[i] >=
              0))
            return false;
    return true;
#endif
}

bool CvoxelGrid::cellBlocks(const CplaneList& list, const Cvector3& from, const Cvector3& to,
                            int32_t excluded1, int32_t excluded2) const {
    for (int32_t i = 0; i < list.count; ++i) {
        const CblockerPlane& plane = list.planes[i];
        // The ends' heights over the plane, as cuts computes them.
        const float ha = vecDot(plane.normal, from) + plane.offset;
        const float hb = vecDot(plane.normal, to) + plane.offset;
        if (!crossesPlane(false, ha, hb)) continue;  // no patch of the plane is crossed
        const Cvector3 crossing = crossingPoint(ha, hb, from, to);
        // Outside the box around the plane's patches: on none of them.
        if (crossing.x < plane.low[0] || crossing.x > plane.high[0] || crossing.y < plane.low[1] ||
            crossing.y > plane.high[1] || crossing.z < plane.low[2] || crossing.z > plane.high[2])
            continue;
        const CblockerPatch* patches = planePatches_.data() + plane.first;
        for (uint32_t k = 0; k < plane.count; ++k) {
            const CblockerPatch& p = patches[k];
            if (!crossesPlane(p.oneSided != 0, ha, hb) || p.patch == excluded1 ||
                p.patch == excluded2)
                continue;
            if (onPatch(p.patch, crossing)) return true;
        }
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
