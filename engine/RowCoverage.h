#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// What every row of the clip rectangle shows so far, for the depth test. Each pixel is either
// drawn or not (a bit a pixel), and a drawn pixel's depth is the plane of the face that drew it
// on the row, base + dx * x (1/z: larger is nearer).
//
// A row starts with a log of the opaque spans drawn on it: as faces come nearest first, an opaque
// span usually lands where nothing was drawn yet, and then only sets its bits and adds itself to
// the log, without a depth pixel by pixel. A log entry names its face's plane in a table of the
// band that drew it, written once a face. The first span that meets a drawn pixel (or the
// first deferred span that must compare depths, or a log that is full) turns the row into plain
// per-pixel depths, made from the log (-infinity where nothing is drawn); from then on spans
// compare and write depths pixel by pixel, exactly as if every span had written its depths.
//
// Rows are independent: the bands of the renderer's threads each work on rows of their own.
class CrowCoverage {
public:
    static constexpr int kMaxWidth = 32767;
    // The renderer's threads work on whole groups of rows.
    static constexpr int kGroupRows = 8;
    // Spans a row's log holds; a row with more goes over to per-pixel depths.
    static constexpr int kLogSpans = 256;
    // Planes a band's table holds for each of its rows. A face that finds the table full logs
    // none of its spans: their rows go over to per-pixel depths.
    static constexpr int kPlanesPerRow = 64;
    static constexpr uint32_t kNoPlane = UINT32_MAX;
    enum class Shows { none, all, some };

    // Tables for rows of up to `width` pixels, `height` rows.
    void init(int width, int height);
    // Rows [y0, y1) become rows where nothing is drawn, and the plane table of a band that
    // starts at y0 empty.
    void reset(int y0, int y1, int width);
    // Every plane table full until its band is reset: for when the bands are laid out anew while
    // rows still log spans whose planes lie in the old bands' tables, which a new band starting
    // among them would otherwise write over. Not while bands draw.
    void closePlaneTables();

    class Cursor;
    class RowWalk;
    // The tables as plain pointers, for a drawing loop over rows [y0, y1), a band's, to keep at
    // hand; the band's faces go into the plane table of its rows.
    Cursor cursor(int y0, int y1) const;

private:
    friend class Cursor;
    // A face's depths: on row y, base = c + dy * y, and base + dx * x at pixel x.
    struct Plane {
        float c, dy, dx;
    };
    // An opaque span drawn where nothing was: pixels [start, end) on the plane planes_[plane].
    // Written as one 64-bit word: start, end << 16, plane << 32.
    struct Logged {
        uint16_t start, end;
        uint32_t plane;
    };
    static_assert(sizeof(Logged) == 8 && offsetof(Logged, end) == 2 && offsetof(Logged, plane) == 4,
                  "a log entry is written as one 64-bit word");
    // How many planes a band's table holds, at the group of its first row; a cache line each, as
    // bands count on different threads.
    struct alignas(64) PlaneCount {
        uint32_t count;
    };
    // Where the row's next span goes in its log and where the log ends; both null once the row
    // lives in per-pixel depths.
    struct Row {
        Logged* next;
        Logged* end;
    };

    // Each row's block: its Row, then from kBitsAt its bits. The blocks start on cache lines and
    // are whole lines long, so that rows of different threads never share one; a loop over rows
    // steps one pointer.
    static constexpr ptrdiff_t kBitsAt = sizeof(Row);
    std::unique_ptr<uint8_t[]> blockStore_;
    uint8_t* blocks_ = nullptr;  // in blockStore_, from a cache line on
    ptrdiff_t blockBytes_ = 0;
    std::unique_ptr<Logged[]> log_;
    std::unique_ptr<Plane[]> planes_;
    std::unique_ptr<PlaneCount[]> planeCounts_;
    std::unique_ptr<float[]> depth_;
    int height_ = 0;
    int width_ = 0;
    int wordsPerRow_ = 0;
    int64_t logCapacity_ = 0;
    int64_t planeCapacity_ = 0;
    int64_t countCapacity_ = 0;
    int64_t blockCapacity_ = 0;
    int64_t depthCapacity_ = 0;
};

class CrowCoverage::Cursor {
public:
    using Shows = CrowCoverage::Shows;

    // A face's plane (c, dy, dx: see Plane) in the band's table, for its spans to log; kNoPlane
    // when the table is full.
    uint32_t addPlane(float c, float dy, float dx) const {
        const uint32_t count = planeCount_->count;
        if (count >= planeRoom_) return kNoPlane;
        planeCount_->count = count + 1;
        const uint32_t index = planeFirst_ + count;
        planes_[index] = Plane{c, dy, dx};
        return index;
    }

    // Covers what the opaque span [from, to) of row y on the plane (base, dx) hides: the pixels
    // nothing was drawn on yet, and those where the span is nearer than what was (ties keep what
    // came first). Answers whether none, all or some of its pixels show; for some, mask[k] tells
    // for pixel from + k. `plane` is the face's in the table (addPlane), or kNoPlane; base is
    // its c + dy * y.
    Shows coverOpaque(int y, int32_t from, int32_t to, uint32_t plane, float base, float dx,
                      uint8_t* mask) const;

    // Rows y, y + 1, ... one after another, for a loop over a triangle's rows.
    RowWalk rowsFrom(int y) const;

    // The row's depths pixel by pixel (-infinity where nothing is drawn), indexed by x; the row
    // lives in them from then on.
    float* depths(int y) const {
        Row& row = rowOf(y);
        if (row.end) makeDepths(y);
        return depthRow(y);
    }
    // Where row y's per-pixel depths lie, made or not, and how far apart two rows' lie: a loop
    // over rows steps a pointer and asks for depths(y) only where its row still logs.
    float* depthRow(int y) const { return depth_ + ptrdiff_t(y) * width_; }
    ptrdiff_t depthPitch() const { return width_; }
    // Asks for the per-pixel depths of [from, to) of row y, to be written soon.
    [[gnu::always_inline]] void prefetchDepths(int y, int32_t from, int32_t to) const {
        const float* depth = depthRow(y);
        __builtin_prefetch(depth + from);
        __builtin_prefetch(depth + to - 1);
    }
    // For a span that covers nothing: whether none, all or some of its pixels lie at or before
    // what was drawn there (nothing counts as infinitely far); for some, mask[k] tells for pixel
    // from + k.
    Shows atOrBefore(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const {
        // The usual case: a span where nothing was drawn shows whole, unless its depths are not
        // numbers. Nothing is drawn on a row whose log is empty.
        const Row& row = rowOf(y);
        if (row.end && std::isfinite(base) && std::isfinite(dx) &&
            (row.next == row.end - kLogSpans || undrawn(y, from, to)))
            return Shows::all;
        return compareDepths(y, from, to, base, dx, mask);
    }

private:
    friend class CrowCoverage;
    friend class CrowCoverage::RowWalk;
    using Row = CrowCoverage::Row;
    using Logged = CrowCoverage::Logged;
    using Plane = CrowCoverage::Plane;
    // Spans this short test and set their bits with one 64-bit word from any byte.
    static constexpr int kShortSpan = 56;

    // The bits of n pixels from x (n at most kShortSpan) in the 64-bit word read from x's byte.
    static uint64_t bitsOf(int64_t x, int64_t n) { return ((uint64_t(1) << n) - 1) << (x & 7); }
    uint8_t* bytesOf(int y) const { return blocks_ + ptrdiff_t(y) * blockBytes_ + kBitsAt; }
    Row& rowOf(int y) const {
        return *std::launder(reinterpret_cast<Row*>(blocks_ + ptrdiff_t(y) * blockBytes_));
    }
    // Whether no pixel of [from, to) was drawn on.
    bool undrawn(int y, int32_t from, int32_t to) const {
        const uint8_t* bytes = bytesOf(y);
        for (int32_t x = from; x < to;) {
            const int32_t n = std::min(to - x, kShortSpan);
            uint64_t word;
            std::memcpy(&word, bytes + (x >> 3), sizeof word);
            if (word & bitsOf(x, n)) return false;
            x += n;
        }
        return true;
    }
    // Marks [from, to) drawn on.
    void setDrawn(int y, int32_t from, int32_t to) const;
    // The row in per-pixel depths, made from its log.
    void makeDepths(int y) const;
    // Any other opaque span: logged if it is long, lands where nothing was drawn and has a plane,
    // else against the row's per-pixel depths.
    Shows coverRow(int y, int32_t from, int32_t to, uint32_t plane, float base, float dx,
                   uint8_t* mask) const;
    // The deferred span against the row's per-pixel depths.
    Shows compareDepths(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const;

    uint8_t* blocks_;
    ptrdiff_t blockBytes_;
    Logged* log_;
    Plane* planes_;
    PlaneCount* planeCount_;  // the band's
    uint32_t planeFirst_;     // the band's table: planes_[planeFirst_ + k], k < planeRoom_
    uint32_t planeRoom_;
    float* depth_;
    int width_, height_;
};

// A row of the coverage and the rows after it, stepped by one row rather than found from y.
class CrowCoverage::RowWalk {
public:
    // The longest span logShort takes, and the longest a caller may know short.
    static constexpr int kShortSpan = Cursor::kShortSpan;
    static constexpr int kNarrow = 32;
    static_assert(kNarrow <= kShortSpan);
    // The usual case of coverOpaque, on the walk's row: a span of at most kShortSpan pixels
    // where nothing was drawn, on a row still logging, which shows whole: its bits are set and
    // it is logged. False, with nothing changed, for any other span. The plane is given as
    // planeWord(plane), which a loop works out once. Not for kNoPlane. Known: the caller knows
    // the span at most that long (kShortSpan, or kNarrow, whose bits come from a table), or not
    // (0).
    template <int Known = 0, class Int>
    [[gnu::always_inline]] bool logShort(Int from, Int to, uint64_t plane) const {
        static_assert(Known == 0 || Known == kShortSpan || Known == kNarrow);
        Row& row = *std::launder(reinterpret_cast<Row*>(bytes_ - kBitsAt));
        Logged* entry = row.next;
        if (entry == row.end || (Known == 0 && to - from > Cursor::kShortSpan)) return false;
        uint8_t* at = bytes_ + (from >> 3);
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        uint64_t span;
        if constexpr (Known == kNarrow)
            span = kNarrowBits[size_t((to - from) * 8 + (from & 7))];
        else
            span = Cursor::bitsOf(from, to - from);
        if (word & span) return false;
        word |= span;
        std::memcpy(at, &word, sizeof word);
        row.next = entry + 1;
        const uint64_t logged = uint64_t(from) | uint64_t(to) << 16 | plane;
        std::memcpy(entry, &logged, sizeof logged);
        return true;
    }
    // The plane's part of a log entry.
    static uint64_t planeWord(uint32_t plane) { return uint64_t(plane) << 32; }
    // Whether the row still logs its opaque spans: its per-pixel depths are not made yet.
    bool logging() const {
        return std::launder(reinterpret_cast<const Row*>(bytes_ - kBitsAt))->end != nullptr;
    }
    void next() { bytes_ += rowBytes_; }

private:
    friend class Cursor;
    // Cursor::bitsOf(x, n) for n <= kNarrow, at n * 8 + x % 8: a load instead of two shifts
    // by a count.
    static constexpr auto kNarrowBits = [] {
        std::array<uint64_t, (kNarrow + 1) * 8> bits{};
        for (int n = 0; n <= kNarrow; ++n)
            for (int x = 0; x < 8; ++x) bits[size_t(n * 8 + x)] = ((uint64_t(1) << n) - 1) << x;
        return bits;
    }();
    uint8_t* bytes_;  // the row's bits, after its Row
    ptrdiff_t rowBytes_;
};

inline CrowCoverage::RowWalk CrowCoverage::Cursor::rowsFrom(int y) const {
    RowWalk walk;
    walk.bytes_ = bytesOf(y);
    walk.rowBytes_ = blockBytes_;
    return walk;
}

inline CrowCoverage::Shows CrowCoverage::Cursor::coverOpaque(int y, int32_t from, int32_t to,
                                                             uint32_t plane, float base, float dx,
                                                             uint8_t* mask) const {
    if (plane != kNoPlane && rowsFrom(y).logShort(from, to, RowWalk::planeWord(plane)))
        return Shows::all;
    return coverRow(y, from, to, plane, base, dx, mask);
}
