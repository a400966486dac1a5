#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

// What every row of the clip rectangle shows so far, as a list of stretches that together make
// up the row: a stretch that nothing opaque has reached yet, or one drawn by a single face, whose
// depth there is that face's plane on the row, base + dx * x (1/z: larger is nearer). Opaque
// faces therefore never write depths pixel by pixel: a span that lands in a stretch not drawn yet
// (the usual case, as faces come nearest first) only splits the stretch, and one that overlaps
// drawn stretches compares its plane with theirs at every pixel, exactly as if both had written
// their depths.
//
// Keyed texels take their pixel's depth one at a time, so where a keyed face is drawn (at the
// frame end) its row keeps plain per-pixel depths: only over the stretch of the row that such
// spans reached, made from the stretches when a span first reaches it.
//
// Rows are independent: the bands of the renderer's threads each work on rows of their own.
class CrowCoverage {
public:
    // A stretch [start, end) of a row.
    struct Stretch {
        int32_t next;  // the stretch after it, -1 for the last
        uint16_t start, end;
        float base, dx;  // dx is NaN where nothing is drawn
        bool drawn() const { return dx == dx; }
    };
    static constexpr int kMaxWidth = 32767;
    // Rows come in groups that share their stretches' slice: the renderer's threads work on
    // whole groups.
    static constexpr int kGroupRows = 8;
    enum class Shows { none, all, some };

    // Tables for rows of up to `width` pixels, `height` rows.
    void init(int width, int height);
    // Rows [y0, y1) become one stretch [0, width) where nothing is drawn.
    void reset(int y0, int y1, int width);

    class Cursor;
    // The tables as plain pointers, for a drawing loop to keep at hand.
    Cursor cursor() const;

private:
    friend class Cursor;
    struct Row {
        int32_t hint;  // a stretch of the row, where searches start when they can
        int32_t free;  // stretches given back, -1 for none
        int32_t used;  // first row of a group: the next stretch of the group's slice
        // Pixels [depthsFrom, depthsTo) of the row live in per-pixel depths; none when equal.
        uint16_t depthsFrom, depthsTo;
    };
    // The rows of a group on cache lines of their own, as one thread writes them.
    struct alignas(64) RowGroup {
        Row rows[kGroupRows];
    };
    // Searches start from the row's last stretch or from the block's, whichever lies nearer; a
    // stretch given back reads as starting past every pixel, so that it is never started from.
    static constexpr int kBlockShift = 5;
    static constexpr int kHintSteps = 4;
    static constexpr uint16_t kGivenBack = 0xFFFF;
    static constexpr float kUndrawn = __builtin_nanf("");

    std::unique_ptr<RowGroup[]> groups_;
    std::unique_ptr<Stretch[]> nodes_;
    std::unique_ptr<float[]> depth_;
    // For each block of 32 pixels of each row, a stretch that starts at or before the block's
    // first pixel, if it was not given back since.
    std::unique_ptr<int32_t[]> blocks_;
    int height_ = 0;
    int width_ = 0;
    int perRow_ = 0;  // stretches in each row's slice
    int blocksPerRow_ = 0;
    int64_t nodeCapacity_ = 0;
    int64_t depthCapacity_ = 0;
    int64_t blockCapacity_ = 0;
    int groupCapacity_ = 0;
};

class CrowCoverage::Cursor {
public:
    using Stretch = CrowCoverage::Stretch;
    using Shows = CrowCoverage::Shows;

    // Covers what the opaque span [from, to) of row y on the plane (base, dx) hides: the pixels
    // nothing was drawn on yet, and those where the span is nearer than what was (ties keep what
    // came first). Answers whether none, all or some of its pixels show; for some, mask[k] tells
    // for pixel from + k. `scratch` holds width + 1 stretches.
    Shows coverOpaque(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask,
                      Stretch* scratch) const {
        const int32_t first = find(y, from);
        Stretch& hit = nodes_[first];
        if (hit.drawn() || hit.end < to)
            return coverOverlap(y, first, from, to, base, dx, mask, scratch);
        // The usual case: the span lies in one stretch nothing was drawn on, which it splits.
        Row& row = rowOf(y);
        const int32_t end = hit.end, next = hit.next;
        int32_t span = first;
        if (hit.start < from) {
            hit.end = uint16_t(from);
            span = take(row, y);
            hit.next = span;
        }
        int32_t after = next;
        if (to < end) {
            after = take(row, y);
            nodes_[after] = Stretch{next, uint16_t(to), uint16_t(end), -INFINITY, kUndrawn};
        }
        nodes_[span] = Stretch{after, uint16_t(from), uint16_t(to), base, dx};
        return Shows::all;
    }

    // The row's depths pixel by pixel (-infinity where nothing is drawn), indexed by x, made
    // from its stretches over [from, to) where they were not made before in this frame; from then
    // on those pixels live in them. Only the pixels made so far may be read.
    float* depths(int y, int32_t from, int32_t to) const {
        Row& row = rowOf(y);
        float* depth = depth_ + ptrdiff_t(y) * width_;
        if (row.depthsFrom == row.depthsTo) {
            makeDepths(y, depth, from, to);
            row.depthsFrom = uint16_t(from);
            row.depthsTo = uint16_t(to);
            return depth;
        }
        if (from < row.depthsFrom) {
            makeDepths(y, depth, from, row.depthsFrom);
            row.depthsFrom = uint16_t(from);
        }
        if (to > row.depthsTo) {
            makeDepths(y, depth, row.depthsTo, to);
            row.depthsTo = uint16_t(to);
        }
        return depth;
    }
    // Asks for the per-pixel depths of [from, to) of row y, to be written soon.
    [[gnu::always_inline]] void prefetchDepths(int y, int32_t from, int32_t to) const {
        const float* depth = depth_ + ptrdiff_t(y) * width_;
        __builtin_prefetch(depth + from);
        __builtin_prefetch(depth + to - 1);
    }
    // Whether any pixel of the row lives in per-pixel depths.
    bool hasDepths(int y) const {
        const Row& row = rowOf(y);
        return row.depthsFrom != row.depthsTo;
    }
    // For a span that covers nothing, on a row still in stretches: whether none, all or some of
    // its pixels lie at or before what was drawn there (nothing counts as infinitely far); for
    // some, mask[k] tells for pixel from + k.
    Shows atOrBefore(int y, int32_t from, int32_t to, float base, float dx, uint8_t* mask) const;

    // The stretch of row y that holds pixel x.
    const Stretch& at(int y, int32_t x) const { return nodes_[find(y, x)]; }

private:
    friend class CrowCoverage;
    using Row = CrowCoverage::Row;

    int32_t find(int y, int32_t x) const {
        Row& row = rowOf(y);
        int32_t index = row.hint;
        // Spans of a row often come near the last one: walk on from it for a few stretches,
        // unless it lies after x.
        bool before = nodes_[index].start <= x;
        if (before) {
            for (int k = 0; k < kHintSteps; ++k) {
                if (nodes_[index].end > x) {
                    row.hint = index;
                    return index;
                }
                index = nodes_[index].next;
            }
        }
        int32_t& block = blocks_[ptrdiff_t(y) * blocksPerRow_ + (x >> kBlockShift)];
        // The row's first stretch (index y) starts at 0, and is never given back.
        const int32_t start = nodes_[block].start <= x ? block : y;
        if (!before || nodes_[start].start > nodes_[index].start) index = start;
        while (nodes_[index].end <= x) index = nodes_[index].next;
        block = index;
        row.hint = index;
        return index;
    }
    int32_t take(Row& row, int y) const {
        if (row.free >= 0) {
            const int32_t index = row.free;
            row.free = nodes_[index].next;
            return index;
        }
        // Stretches are handed out in the order they are taken from the slice of the row's group
        // of rows, so that the ones in use lie together. A row never holds more stretches than
        // pixels and keeps those it gave back, so the slice never runs out.
        return groups_[unsigned(y) / kGroupRows].rows[0].used++;
    }
    void giveBack(Row& row, int32_t index) const {
        nodes_[index].start = kGivenBack;
        nodes_[index].next = row.free;
        row.free = index;
    }
    // depth[x] for x in [from, to) from the stretches.
    void makeDepths(int y, float* depth, int32_t from, int32_t to) const;
    // The span where it overlaps stretches drawn on, or more than one stretch.
    Shows coverOverlap(int y, int32_t first, int32_t from, int32_t to, float base, float dx,
                       uint8_t* mask, Stretch* scratch) const;

    Stretch* nodes_;
    RowGroup* groups_;
    Row& rowOf(int y) const {
        return groups_[unsigned(y) / kGroupRows].rows[unsigned(y) % kGroupRows];
    }
    int32_t* blocks_;
    float* depth_;
    int blocksPerRow_, width_, height_, perRow_;
};

inline CrowCoverage::Cursor CrowCoverage::cursor() const {
    Cursor c;
    c.nodes_ = nodes_.get();
    c.groups_ = groups_.get();
    c.blocks_ = blocks_.get();
    c.depth_ = depth_.get();
    c.blocksPerRow_ = blocksPerRow_;
    c.width_ = width_;
    c.height_ = height_;
    c.perRow_ = perRow_;
    return c;
}
