#include "engine/RowCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// mask[x - x0] = the plane (base, dx) lies nearer than (otherBase, otherDx) at x; the count.
int nearer(uint8_t* mask, int x0, int x1, float base, float dx, float otherBase, float otherDx) {
    int count = 0;
    for (int x = x0; x < x1; ++x) {
        const bool shows = base + dx * float(x) > otherBase + otherDx * float(x);
        mask[x - x0] = shows;
        count += shows;
    }
    return count;
}

// depth[x] = base + dx * x for x in [x0, x1), four at a time where the processor can.
void planeDepths(float* depth, int x0, int x1, float base, float dx) {
    int x = x0;
#if defined(__SSE2__)
    const __m128 b = _mm_set1_ps(base), d = _mm_set1_ps(dx);
    __m128i xs = _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3));
    for (; x1 - x >= 4; x += 4) {
        _mm_storeu_ps(depth + x, _mm_add_ps(b, _mm_mul_ps(d, _mm_cvtepi32_ps(xs))));
        xs = _mm_add_epi32(xs, _mm_set1_epi32(4));
    }
#endif
    for (; x < x1; ++x) depth[x] = base + dx * float(x);
}

}  // namespace

void CrowCoverage::init(int width, int height) {
    width_ = std::clamp(width, 0, kMaxWidth);
    height_ = std::max(height, 0);
    const int groups = (height_ + kGroupRows - 1) / kGroupRows;
    if (groups > groupCapacity_) {
        groups_.reset(new RowGroup[size_t(groups)]);
        groupCapacity_ = groups;
    }
    // A row holds at most one stretch a pixel: its first stretch lies with the other rows' first
    // ones and the rest come from its group's slice, whose pages the system hands out only when
    // they are used.
    perRow_ = std::max(width_, 1);
    const int64_t groupedRows = (int64_t(height_) + kGroupRows - 1) & ~int64_t(kGroupRows - 1);
    const int64_t nodes = height_ + groupedRows * perRow_;
    if (nodes > nodeCapacity_) {
        nodes_.reset(new Stretch[size_t(nodes)]);
        nodeCapacity_ = nodes;
    }
    blocksPerRow_ = (width_ >> kBlockShift) + 1;
    const int64_t blocks = int64_t(height_) * blocksPerRow_;
    if (blocks > blockCapacity_) {
        blocks_.reset(new int32_t[size_t(blocks)]);
        blockCapacity_ = blocks;
    }
    const int64_t depths = int64_t(height_) * width_;
    if (depths > depthCapacity_) {
        depth_.reset(new float[size_t(depths)]);
        depthCapacity_ = depths;
    }
}

void CrowCoverage::reset(int y0, int y1, int width) {
    width = std::clamp(width, 0, width_);
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
        nodes_[y] = Stretch{-1, 0, uint16_t(width), -INFINITY, kUndrawn};
        const int32_t slice =
            int32_t(height_ + int64_t(y) * perRow_);  // used by a group's first row
        groups_[y / kGroupRows].rows[y % kGroupRows] = Row{y, -1, slice, 0, 0};
        std::fill_n(blocks_.get() + ptrdiff_t(y) * blocksPerRow_, blocksPerRow_, y);
    }
}

CrowCoverage::Shows CrowCoverage::Cursor::coverOverlap(int y, int32_t first, int32_t from,
                                                       int32_t to, float base, float dx,
                                                       uint8_t* mask, Stretch* scratch) const {
    // Which pixels show: all those nothing was drawn on, and those nearer than what was.
    int shown = 0;
    int32_t last = first;
    for (int32_t index = first;; index = nodes_[index].next) {
        const Stretch& s = nodes_[index];
        const int32_t a = std::max<int32_t>(s.start, from), b = std::min<int32_t>(s.end, to);
        if (s.drawn()) {
            shown += nearer(mask + (a - from), a, b, base, dx, s.base, s.dx);
        } else {
            std::memset(mask + (a - from), 1, size_t(b - a));
            shown += b - a;
        }
        last = index;
        if (s.end >= to) break;
    }
    if (shown == 0) return Shows::none;

    // The stretches from the first one's start to the last one's end anew, neighbours of the
    // same plane joined.
    int count = 0;
    auto add = [&](int32_t start, int32_t end, const Stretch& like) {
        if (count > 0) {
            Stretch& before = scratch[count - 1];
            if (std::memcmp(&before.base, &like.base, sizeof(float)) == 0 &&
                std::memcmp(&before.dx, &like.dx, sizeof(float)) == 0) {
                before.end = uint16_t(end);
                return;
            }
        }
        scratch[count++] = Stretch{-1, uint16_t(start), uint16_t(end), like.base, like.dx};
    };
    const Stretch span{-1, 0, 0, base, dx};
    for (int32_t index = first;; index = nodes_[index].next) {
        const Stretch s = nodes_[index];
        const int32_t a = std::max<int32_t>(s.start, from), b = std::min<int32_t>(s.end, to);
        if (s.start < a) add(s.start, a, s);
        for (int32_t x = a; x < b;) {
            const uint8_t shows = mask[x - from];
            int32_t end = x + 1;
            while (end < b && mask[end - from] == shows) ++end;
            add(x, end, shows ? span : s);
            x = end;
        }
        if (b < s.end) add(b, s.end, s);
        if (index == last) break;
    }
    // Written back into the stretches they replace, in order (the first stays where it is, so
    // that the link to it holds), taking more or giving the surplus back.
    const int32_t after = nodes_[last].next;
    int32_t reuse = first, previous = -1;
    for (int k = 0; k < count; ++k) {
        int32_t index;
        if (reuse != after) {
            index = reuse;
            reuse = index == last ? after : nodes_[index].next;
        } else {
            index = take(rowOf(y), y);
        }
        nodes_[index] = scratch[k];
        if (previous >= 0) nodes_[previous].next = index;
        previous = index;
    }
    nodes_[previous].next = after;
    while (reuse != after) {
        const int32_t next = reuse == last ? after : nodes_[reuse].next;
        giveBack(rowOf(y), reuse);
        reuse = next;
    }
    return shown == to - from ? Shows::all : Shows::some;
}

void CrowCoverage::Cursor::makeDepths(int y, float* depth, int32_t from, int32_t to) const {
    if (from >= to) return;
    for (int32_t index = find(y, from);; index = nodes_[index].next) {
        const Stretch& s = nodes_[index];
        const int32_t a = std::max<int32_t>(s.start, from), b = std::min<int32_t>(s.end, to);
        if (s.drawn())
            planeDepths(depth, a, b, s.base, s.dx);
        else
            std::fill(depth + a, depth + b, -INFINITY);
        if (s.end >= to) break;
    }
}

CrowCoverage::Shows CrowCoverage::Cursor::atOrBefore(int y, int32_t from, int32_t to, float base,
                                                     float dx, uint8_t* mask) const {
    // The usual case: a span in one stretch nothing was drawn on shows whole, unless its depths
    // are not numbers.
    const int32_t first = find(y, from);
    const Stretch& hit = nodes_[first];
    if (!hit.drawn() && hit.end >= to && std::isfinite(base) && std::isfinite(dx))
        return Shows::all;
    int shown = 0;
    for (int32_t index = first; index >= 0; index = nodes_[index].next) {
        const Stretch& s = nodes_[index];
        const int32_t a = std::max<int32_t>(s.start, from), b = std::min<int32_t>(s.end, to);
        const float otherBase = s.drawn() ? s.base : -INFINITY, otherDx = s.drawn() ? s.dx : 0.0f;
        for (int x = a; x < b; ++x) {
            const bool shows = base + dx * float(x) >= otherBase + otherDx * float(x);
            mask[x - from] = shows;
            shown += shows;
        }
        if (s.end >= to) break;
    }
    return shown == 0 ? Shows::none : Shows::some;
}
