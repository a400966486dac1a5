#pragma once

#include <emmintrin.h>

#include <algorithm>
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
// span usually lands where nothing was drawn yet, and then only sets its bits and adds its plane
// to the log, without a depth pixel by pixel. The first span that meets a drawn pixel (or the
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
    enum class Shows { none, all, some };

    // Tables for rows of up to `width` pixels, `height` rows.
    void init(int width, int height);
    // Rows [y0, y1) become rows where nothing is drawn.
    void reset(int y0, int y1, int width);

    class Cursor;
    class RowWalk;
    // The tables as plain pointers, for a drawing loop to keep at hand.
    Cursor cursor() const;

private:
    friend class Cursor;
    // An opaque span drawn where nothing was: pixels [start, end) on the plane (base, dx).
    struct Logged {
        uint16_t start, end;
        float base, dx;
    };
    static_assert(offsetof(Logged, end) == 2, "start and end are written as one 32-bit word");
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
    std::unique_ptr<float[]> depth_;
    int height_ = 0;
    int width_ = 0;
    int wordsPerRow_ = 0;
    int64_t logCapacity_ = 0;
    int64_t blockCapacity_ = 0;
    int64_t depthCapacity_ = 0;
};

class CrowCoverage::Cursor {
public:
    using Shows = CrowCoverage::Shows;

    // Covers what the opaque span [from, to) of row y on the plane (base, dx) hides: the pixels
    // nothing was drawn on yet, and those where the span is nearer than what was (ties keep what
    // came first). Answers whether none, all or some of its pixels show; for some, mask[k] tells
    // for pixel from + k.
    Shows coverOpaque(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const;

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
    // Any other opaque span: logged if it is long and lands where nothing was drawn, else
    // against the row's per-pixel depths.
    Shows coverRow(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const;
    // The deferred span against the row's per-pixel depths.
    Shows compareDepths(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const;

    uint8_t* blocks_;
    ptrdiff_t blockBytes_;
    Logged* log_;
    float* depth_;
    int width_, height_;
};

// A row of the coverage and the rows after it, stepped by one row rather than found from y.
class CrowCoverage::RowWalk {
public:
    // The usual case of coverOpaque, on the walk's row: a span of at most kShortSpan pixels
    // where nothing was drawn, on a row still logging, which shows whole: its bits are set and
    // its plane logged. False, with nothing changed, for any other span. The plane is base and
    // dx in the two lowest lanes: a loop that works them out there stores them in one go.
    [[gnu::always_inline]] bool logShort(int64_t from, int64_t to, __m128 plane) const {
        return logShortAs(from, to, [&](Logged* entry) {
            _mm_storel_pi(reinterpret_cast<__m64*>(&entry->base), plane);
        });
    }
    // The same with the plane as two floats.
    [[gnu::always_inline]] bool logShort(int32_t from, int32_t to, float base, float dx) const {
        return logShortAs(from, to, [&](Logged* entry) {
            entry->base = base;
            entry->dx = dx;
        });
    }
    // Whether the row still logs its opaque spans: its per-pixel depths are not made yet.
    bool logging() const {
        return std::launder(reinterpret_cast<const Row*>(bytes_ - kBitsAt))->end != nullptr;
    }
    void next() { bytes_ += rowBytes_; }

private:
    friend class Cursor;
    template <class Int, class StorePlane>
    [[gnu::always_inline]] bool logShortAs(Int from, Int to, StorePlane storePlane) const {
        Row& row = *std::launder(reinterpret_cast<Row*>(bytes_ - kBitsAt));
        Logged* entry = row.next;
        if (entry == row.end || to - from > Cursor::kShortSpan) return false;
        uint8_t* at = bytes_ + (from >> 3);
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const uint64_t span = Cursor::bitsOf(from, to - from);
        if (word & span) return false;
        word |= span;
        std::memcpy(at, &word, sizeof word);
        row.next = entry + 1;
        // Start and end in one store.
        const uint32_t ends = uint32_t(from) | uint32_t(to) << 16;
        std::memcpy(&entry->start, &ends, sizeof ends);
        storePlane(entry);
        return true;
    }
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
                                                             float base, float dx,
                                                             uint8_t* mask) const {
    if (rowsFrom(y).logShort(from, to, base, dx)) return Shows::all;
    return coverRow(y, from, to, base, dx, mask);
}

inline CrowCoverage::Cursor CrowCoverage::cursor() const {
    Cursor c;
    c.blocks_ = blocks_;
    c.blockBytes_ = blockBytes_;
    c.log_ = log_.get();
    c.depth_ = depth_.get();
    c.width_ = width_;
    c.height_ = height_;
    return c;
}
