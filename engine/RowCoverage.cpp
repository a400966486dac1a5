#include "engine/RowCoverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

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

CrowCoverage::Shows shows(int shown, int count) {
    return shown == 0       ? CrowCoverage::Shows::none
           : shown == count ? CrowCoverage::Shows::all
                            : CrowCoverage::Shows::some;
}

}  // namespace

void CrowCoverage::init(int width, int height) {
    width_ = std::clamp(width, 0, kMaxWidth);
    height_ = std::max(height, 0);
    // The log's pages are handed out by the system only where rows use them.
    const int64_t logged = int64_t(height_) * kLogSpans;
    if (logged > logCapacity_) {
        log_.reset(new Logged[size_t(logged)]);
        logCapacity_ = logged;
    }
    const int64_t planes = int64_t(height_) * kPlanesPerRow;
    if (planes > planeCapacity_) {
        planes_.reset(new Plane[size_t(planes)]);
        planeCapacity_ = planes;
    }
    const int64_t groups = height_ / kGroupRows + 1;
    if (groups > countCapacity_) {
        planeCounts_.reset(new PlaneCount[size_t(groups)]);
        countCapacity_ = groups;
    }
    std::fill_n(planeCounts_.get(), groups, PlaneCount{0});
    // Room after each row's bits for a 64-bit word read from its last byte.
    wordsPerRow_ = (width_ >> 6) + 2;
    blockBytes_ = (kBitsAt + ptrdiff_t(wordsPerRow_) * 8 + 63) / 64 * 64;
    const int64_t bytes = int64_t(height_) * blockBytes_ + 64;
    if (bytes > blockCapacity_) {
        blockStore_.reset(new uint8_t[size_t(bytes)]);
        blockCapacity_ = bytes;
    }
    blocks_ = blockStore_.get() + (64 - reinterpret_cast<uintptr_t>(blockStore_.get()) % 64) % 64;
    const int64_t depths = int64_t(height_) * width_;
    if (depths > depthCapacity_) {
        depth_.reset(new float[size_t(depths)]);
        depthCapacity_ = depths;
    }
}

void CrowCoverage::reset(int y0, int y1, int width) {
    // The bits of `width` pixels and the word after them, which reads of the last ones reach.
    const int words = std::min(wordsPerRow_, (std::clamp(width, 0, width_) >> 6) + 2);
    if (y0 >= 0 && y0 < height_) planeCounts_[y0 / kGroupRows].count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
        Logged* log = log_.get() + ptrdiff_t(y) * kLogSpans;
        uint8_t* block = blocks_ + ptrdiff_t(y) * blockBytes_;
        ::new (block) Row{log, log + kLogSpans};
        std::fill_n(block + kBitsAt, words * 8, 0);
    }
}

void CrowCoverage::closePlaneTables() {
    std::fill_n(planeCounts_.get(), countCapacity_, PlaneCount{UINT32_MAX});
}

CrowCoverage::Cursor CrowCoverage::cursor(int y0, int y1) const {
    Cursor c;
    c.blocks_ = blocks_;
    c.blockBytes_ = blockBytes_;
    c.log_ = log_.get();
    c.planes_ = planes_.get();
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, y0, height_);
    c.planeCount_ = planeCounts_.get() + y0 / kGroupRows;
    c.planeFirst_ = uint32_t(y0) * kPlanesPerRow;
    c.planeRoom_ = uint32_t(y1 - y0) * kPlanesPerRow;
    c.depth_ = depth_.get();
    c.width_ = width_;
    c.height_ = height_;
    return c;
}

void CrowCoverage::Cursor::setDrawn(int y, int32_t from, int32_t to) const {
    uint8_t* bytes = bytesOf(y);
    for (int32_t x = from; x < to;) {
        const int32_t n = std::min(to - x, kShortSpan);
        uint64_t word;
        std::memcpy(&word, bytes + (x >> 3), sizeof word);
        word |= bitsOf(x, n);
        std::memcpy(bytes + (x >> 3), &word, sizeof word);
        x += n;
    }
}

void CrowCoverage::Cursor::makeDepths(int y) const {
    Row& row = rowOf(y);
    float* depth = depth_ + ptrdiff_t(y) * width_;
#if defined(__x86_64__)
    // One string store for the row: it writes whole lines without reading them first, which
    // measured a little faster than a loop of stores (the rows are mostly out of the caches).
    size_t count = size_t(width_);
    float* at = depth;
    asm volatile("rep stosl"
                 : "+D"(at), "+c"(count)
                 : "a"(std::bit_cast<uint32_t>(-INFINITY))
                 : "memory");
#else
    std::fill_n(depth, width_, -INFINITY);
#endif
    for (const Logged* span = log_ + ptrdiff_t(y) * kLogSpans; span != row.next; ++span) {
        const Plane& plane = planes_[span->plane];
        planeDepths(depth, span->start, span->end, plane.c + plane.dy * float(y), plane.dx);
    }
    row = Row{nullptr, nullptr};
}

CrowCoverage::Shows CrowCoverage::Cursor::coverRow(int y, int32_t from, int32_t to, uint32_t plane,
                                                   float base, float dx, uint8_t* mask) const {
    Row& row = rowOf(y);
    // A long span where nothing was drawn is logged as a short one is.
    if (plane != kNoPlane && row.next != row.end && undrawn(y, from, to)) {
        setDrawn(y, from, to);
        *row.next++ = Logged{uint16_t(from), uint16_t(to), plane};
        return Shows::all;
    }
    // Pixels nothing was drawn on show, and those where the span is nearer than what was.
    float* depth = depths(y);
    const uint8_t* bytes = bytesOf(y);
    int shown = 0;
    for (int32_t x = from; x < to; ++x) {
        const float value = base + dx * float(x);
        const bool drawn = bytes[x >> 3] >> (x & 7) & 1;
        const bool nearer = !drawn || value > depth[x];
        if (nearer) depth[x] = value;
        mask[x - from] = nearer;
        shown += nearer;
    }
    setDrawn(y, from, to);
    return shows(shown, to - from);
}

CrowCoverage::Shows CrowCoverage::Cursor::compareDepths(int y, int32_t from, int32_t to, float base,
                                                        float dx, uint8_t* mask) const {
    const float* depth = depths(y);
    int shown = 0;
    for (int32_t x = from; x < to; ++x) {
        const bool atOrBefore = base + dx * float(x) >= depth[x];
        mask[x - from] = atOrBefore;
        shown += atOrBefore;
    }
    return shows(shown, to - from);
}
