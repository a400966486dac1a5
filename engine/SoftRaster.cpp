// Scan conversion: the row walk shared by every kind of triangle, the clipping of each row's span
// against that row's uncovered stretches, and the hand-over of every visible piece to its filler
// (opaque kinds, which then cover it) or to the deferred spans (the others, which cover nothing).
#include <algorithm>

#include "engine/FloatToInt.h"
#include "engine/SoftRenderer.h"

// Compile-time answers about a kind. The set-up, the edge steps and `advance` compile in only the
// interpolants named here, so a kind marked wrongly would hand its filler values that were never
// stepped.
template <CsoftRenderer::SpanKind K>
struct CsoftRenderer::Traits {
    static constexpr bool defers = K == SpanKind::flatBlend || K == SpanKind::gouraudBlend ||
                                   K == SpanKind::texturedKey || K == SpanKind::texturedBlend ||
                                   K == SpanKind::texturedLitKey || K == SpanKind::texturedLitBlend;
    // Flat triangles skip the winding test: the other winding gives empty spans.
    static constexpr bool testsArea = K != SpanKind::flat && K != SpanKind::flatBlend;
    static constexpr bool shades = K == SpanKind::gouraud || K == SpanKind::gouraudBlend ||
                                   K == SpanKind::texturedLit || K == SpanKind::texturedLitKey ||
                                   K == SpanKind::texturedLitBlend;
    // Only the opaque lit kind steps u and v linearly; its keyed and blended relatives go through
    // uz, vz and wz like the unlit textured kinds.
    static constexpr bool affine = K == SpanKind::texturedLit;
    static constexpr bool perspective =
        K == SpanKind::textured || K == SpanKind::texturedKey || K == SpanKind::texturedBlend ||
        K == SpanKind::texturedLitKey || K == SpanKind::texturedLitBlend;
};

// This and the nine functions below each fix the kind as a template argument, so no test of the
// kind is left in the row loops.
void CsoftRenderer::rasterFlat() {
    raster<SpanKind::flat>();
}
void CsoftRenderer::rasterFlatBlend() {
    raster<SpanKind::flatBlend>();
}
void CsoftRenderer::rasterGouraud() {
    raster<SpanKind::gouraud>();
}
void CsoftRenderer::rasterGouraudBlend() {
    raster<SpanKind::gouraudBlend>();
}
void CsoftRenderer::rasterTextured() {
    raster<SpanKind::textured>();
}
void CsoftRenderer::rasterTexturedKey() {
    raster<SpanKind::texturedKey>();
}
void CsoftRenderer::rasterTexturedBlend() {
    raster<SpanKind::texturedBlend>();
}
void CsoftRenderer::rasterTexturedLit() {
    raster<SpanKind::texturedLit>();
}
void CsoftRenderer::rasterTexturedLitKey() {
    raster<SpanKind::texturedLitKey>();
}
void CsoftRenderer::rasterTexturedLitBlend() {
    raster<SpanKind::texturedLitBlend>();
}

// Draws the triangle in corners_ as two runs of rows, split at the middle corner. The per-pixel
// steps are stored in members first, because advance and emitPiece read them from there during the
// walks.
template <CsoftRenderer::SpanKind K>
void CsoftRenderer::raster() {
    using T = Traits<K>;
    // Rotate (keeping the winding) so that A is the highest corner.
    int top = 0;
    // Rotating rather than sorting keeps the winding, which is what makes A->C the left edge and
    // A->B the right one. If two corners share the top row, one of the two walks is simply empty.
    if (corners_[1].y < corners_[top].y) top = 1;
    if (corners_[2].y < corners_[top].y) top = 2;
    const RasterVertex& A = corners_[top];
    const RasterVertex& B = corners_[(top + 1) % 3];
    const RasterVertex& C = corners_[(top + 2) % 3];
    // Whether the left edge A->C is the long one and the right edge bends at B.
    const bool longLeft = C.y > B.y;
    // Rows run from A.y up to but not including lowest.y, so a level triangle, or one whose lowest
    // corner is on row 0, has nothing to draw.
    const RasterVertex& lowest = longLeft ? C : B;
    if (lowest.y <= A.y || lowest.y <= 0 || A.y > maxY_) return;

    // Twice the signed area, positive when clockwise on a screen whose y grows downward: A (0, 0),
    // B (10, 10), C (0, 10) gives 100. The gradients divide by it, and each kind that has
    // gradients passes the test below first.
    const float area = float(A.x - C.x) * float(B.y - C.y) - float(B.x - C.x) * float(A.y - C.y);
    if constexpr (T::testsArea) {
        // Only clockwise triangles of some size are drawn.
        if (!(area >= 1.0f)) return;
    }
    // Change per pixel in x of a value that is a, b, c at the corners. With the triangle above and
    // values 0, 20, 0 it is (0 + 10 * 20) / 100 = 2, matching the 20 gained over the 10 pixels
    // from C to B.
    auto gradient = [&](float a, float b, float c) {
        return (float(B.y - C.y) * (a - c) - float(A.y - C.y) * (b - c)) / area;
    };
    if constexpr (T::shades) {
        // The numerator is summed in 64-bit integers, leaving the float conversion and one
        // division as the only places to lose precision. A negative step is stored wrapped in 32
        // bits.
        int64_t numerator =
            (B.y - C.y) * int64_t(A.shade - C.shade) - (A.y - C.y) * int64_t(B.shade - C.shade);
        perPixel_.shade = uint32_t(truncToInt(float(numerator) / area));
    }
    if constexpr (T::affine) {
        perPixel_.u = uint32_t(roundToInt(gradient(A.u256, B.u256, C.u256)));
        perPixel_.v = uint32_t(roundToInt(gradient(A.v256, B.v256, C.v256)));
    }
    if constexpr (T::perspective) {
        perPixel_.uz = gradient(A.uz, B.uz, C.uz);
        perPixel_.vz = gradient(A.vz, B.vz, C.vz);
        perPixel_.wz = gradient(A.wz, B.wz, C.wz);
        // Steps for sixteen pixels at a time, worked out once a triangle for the perspective
        // filler and the deferred spans.
        uz16_ = perPixel_.uz * 16.0f;
        vz16_ = perPixel_.vz * 16.0f;
        wz16_ = perPixel_.wz * 16.0f;
    }

    // Edge positions are in 1/256 pixel: from (10, 0) to (13, 4) the step is 3 * 256 / 4 = 192.
    // Left and right edges both run from the upper to the lower corner with the same arithmetic,
    // so neighbours sharing an edge get the same x on a row and, spans being half open, neither
    // overlap nor leave a gap.
    auto startRight = [](RightEdge& edge, const RasterVertex& upper, const RasterVertex& lower) {
        edge.x = upper.x * 256;
        edge.step = lower.y > upper.y ? (lower.x - upper.x) * 256 / (lower.y - upper.y) : 0;
        edge.row = upper.y;
    };
    LeftEdge left;
    RightEdge right;
    startLeft<K>(left, A, C);
    startRight(right, A, B);
    // Only the edge that bends is restarted, at its exact corner; the long edge carries its
    // position and row over from the first walk to the second.
    if (longLeft) {
        walkRows<K>(A.y, B.y, left, right);
        startRight(right, B, C);
        walkRows<K>(B.y, C.y, left, right);
    } else {
        walkRows<K>(A.y, C.y, left, right);
        startLeft<K>(left, C, B);
        walkRows<K>(C.y, B.y, left, right);
    }
}

// Sets the left edge at its upper corner, with the kind's interpolants and their change per row. A
// level edge has no rows to divide by, so its steps stay as initialised; its walk is empty anyway.
template <CsoftRenderer::SpanKind K>
void CsoftRenderer::startLeft(LeftEdge& edge, const RasterVertex& upper,
                              const RasterVertex& lower) const {
    using T = Traits<K>;
    const int64_t rows = lower.y - upper.y;
    edge.x = upper.x * 256;
    edge.step = rows > 0 ? (lower.x - upper.x) * 256 / rows : 0;
    edge.row = upper.y;
    edge.at = Interpolants();
    edge.rowStep = Interpolants();
    if constexpr (T::shades) {
        edge.at.shade = uint32_t(upper.shade);
        if (rows > 0) edge.rowStep.shade = uint32_t(int64_t(lower.shade - upper.shade) / rows);
    }
    if constexpr (T::affine) {
        edge.at.u = uint32_t(roundToInt(upper.u256));
        edge.at.v = uint32_t(roundToInt(upper.v256));
        if (rows > 0) {
            edge.rowStep.u = uint32_t(roundToInt((lower.u256 - upper.u256) / float(rows)));
            edge.rowStep.v = uint32_t(roundToInt((lower.v256 - upper.v256) / float(rows)));
        }
    }
    if constexpr (T::perspective) {
        edge.at.uz = upper.uz;
        edge.at.vz = upper.vz;
        edge.at.wz = upper.wz;
        if (rows > 0) {
            edge.rowStep.uz = (lower.uz - upper.uz) / float(rows);
            edge.rowStep.vz = (lower.vz - upper.vz) / float(rows);
            edge.rowStep.wz = (lower.wz - upper.wz) / float(rows);
        }
    }
}

// The interpolants `pixels` to the right, by one multiplication rather than repeated adding. For
// the integer ones, a step of -3 is held as 2^32 - 3, and five of them still add up to -15 modulo
// 2^32.
template <CsoftRenderer::SpanKind K>
CsoftRenderer::Interpolants CsoftRenderer::advance(const Interpolants& at, int64_t pixels) const {
    using T = Traits<K>;
    Interpolants out = at;
    const uint32_t n = uint32_t(pixels);  // wrapping, as the values are used
    if constexpr (T::shades) out.shade += perPixel_.shade * n;
    if constexpr (T::affine) {
        out.u += perPixel_.u * n;
        out.v += perPixel_.v * n;
    }
    if constexpr (T::perspective) {
        out.uz += perPixel_.uz * float(pixels);
        out.vz += perPixel_.vz * float(pixels);
        out.wz += perPixel_.wz * float(pixels);
    }
    return out;
}

// Walks rows [fromRow, toRow) within the clip rectangle, leaving both edges at the row after the
// last one walked.
template <CsoftRenderer::SpanKind K>
void CsoftRenderer::walkRows(int64_t fromRow, int64_t toRow, LeftEdge& left, RightEdge& right) {
    using T = Traits<K>;
    const int64_t first = std::max<int64_t>(fromRow, 0);
    const int64_t last = std::min<int64_t>(toRow, clipHeight_);
    // Returning here leaves the edges' rows untouched, which the second walk relies on. With A on
    // row -20, B on -5 and C on 10, the first walk does nothing, and the second then skips the
    // long edge 20 rows to row 0 in one go.
    if (first >= last) return;
    // Rows above the clip rectangle are skipped in one step.
    if (int64_t skipped = first - left.row) {
        left.x += left.step * skipped;
        const uint32_t n = uint32_t(skipped);
        if constexpr (T::shades) left.at.shade += left.rowStep.shade * n;
        if constexpr (T::affine) {
            left.at.u += left.rowStep.u * n;
            left.at.v += left.rowStep.v * n;
        }
        if constexpr (T::perspective) {
            left.at.uz += left.rowStep.uz * float(skipped);
            left.at.vz += left.rowStep.vz * float(skipped);
            left.at.wz += left.rowStep.wz * float(skipped);
        }
    }
    right.x += right.step * (first - right.row);
    for (int y = int(first); y < last; ++y) {
        // A fully covered row costs this one test.
        if (rowHead_[y] >= 0) clipSpan<K>(y, left.x >> 8, right.x >> 8, left.at);
        // The edges advance on covered rows too, since the rows below need their positions.
        left.x += left.step;
        right.x += right.step;
        if constexpr (T::shades) left.at.shade += left.rowStep.shade;
        if constexpr (T::affine) {
            left.at.u += left.rowStep.u;
            left.at.v += left.rowStep.v;
        }
        if constexpr (T::perspective) {
            left.at.uz += left.rowStep.uz;
            left.at.vz += left.rowStep.vz;
            left.at.wz += left.rowStep.wz;
        }
    }
    left.row = right.row = last;
}

// Takes the part of the span [left, right) that falls in each uncovered stretch of the row and
// emits it. Stretches are half open, in ascending order and linked by pool index, with a negative
// index ending the list. Opaque kinds cut what they draw out of the list; deferred kinds leave it
// as it was. atLeft belongs to pixel `left`, not to the start of a stretch.
template <CsoftRenderer::SpanKind K>
void CsoftRenderer::clipSpan(int y, int64_t left, int64_t right, const Interpolants& atLeft) {
    constexpr bool covers = !Traits<K>::defers;
    // A span that ends at or before its start (the other winding) draws and covers nothing.
    if (right <= left) return;
    // Points at whichever index leads to the current node, the row's head or the previous node's
    // next, so that a node is unlinked by one write.
    int32_t* link = &rowHead_[y];
    for (int32_t index = *link; index >= 0;) {
        CoverageNode& node = pool_[index];
        // Copied before anything changes: covering rewrites the node's bounds, and freeing it
        // reuses its next.
        const int32_t start = node.start, end = node.end, next = node.next;
        if (start < left) {
            if (end <= left) {  // wholly to the left
                link = &node.next;
                index = next;
                continue;
            }
            const int32_t from = int32_t(left);
            if (end >= right) {
                const int32_t to = int32_t(right);
                emitPiece<K>(y, from, to, atLeft);
                if constexpr (covers) {
                    // The stretch keeps its left part, and a new node takes what lies right of the
                    // span: [0, 100) covered by [30, 50) becomes [0, 30) and [50, 100). If newNode
                    // gives a negative index, the right part drops out of the list and counts as
                    // covered.
                    node.end = from;
                    if (end > to) {
                        int32_t split = newNode();
                        if (split >= 0) {
                            pool_[split] = {to, end, next};
                            pool_[index].next = split;
                        }
                    }
                }
                return;
            }
            emitPiece<K>(y, from, end, atLeft);
            // The span runs on past this stretch, so only its tail is covered: [20, 60) under a
            // span [40, 90) shrinks to [20, 40).
            if constexpr (covers) node.end = from;
            link = &node.next;
            index = next;
            continue;
        }
        // Later stretches begin further right still, so none can meet the span.
        if (start >= right) return;
        // The piece begins at the stretch, not at the span, so the values must move along: for
        // left 40 and start 70, by 30 pixels.
        const Interpolants at = advance<K>(atLeft, start - left);
        if (right < end) {
            emitPiece<K>(y, start, int32_t(right), at);
            if constexpr (covers) node.start = int32_t(right);
            return;
        }
        emitPiece<K>(y, start, end, at);
        if constexpr (covers) {
            *link = next;
            // The whole stretch is covered, so its node goes to the front of the free list. `link`
            // stays where it is, as it now leads to the following node.
            node.next = freeNode_;
            freeNode_ = index;
        } else {
            link = &node.next;
        }
        if (end == right) return;
        index = next;
    }
}

// Hands over one visible piece, at least a pixel long, with `at` holding the values at pixel
// `start`. Opaque kinds write their pixels right away; the others are stored for later.
template <CsoftRenderer::SpanKind K>
void CsoftRenderer::emitPiece(int y, int32_t start, int32_t end, const Interpolants& at) {
    using namespace spanfill;
    if constexpr (Traits<K>::defers) {
        if (deferredCount_ >= deferredCapacity_) return;  // the surplus is not drawn
        DeferredSpan& span = deferred_[deferredCount_++];
        // The span copies the triangle's state as well as its own, because these members change
        // with the next triangle while the span waits.
        span.flags = flags_;
        span.end = end;
        span.start = start;
        span.shade = at.shade;
        span.shadeStep = perPixel_.shade;
        span.texels = texels_;
        span.row = rowPixels(y);
        span.uz16 = uz16_;
        span.vz16 = vz16_;
        span.wz16 = wz16_;
        span.rowParity = y & 1;
        span.colourValue = colourValue_;
        span.uz = at.uz;
        span.vz = at.vz;
        span.wz = at.wz;
    } else {
        uint16_t* row = rowPixels(y);
        const uint16_t* shade = shade_.get();
        if constexpr (K == SpanKind::flat) {
            fillFlat(row, start, end, static_cast<uint16_t>(colourValue_));
        } else if constexpr (K == SpanKind::gouraud) {
            fillGouraud(row, start, end, shade, colourValue_ << 1, at.shade, perPixel_.shade);
        } else if constexpr (K == SpanKind::textured) {
            TexturedRule rule{shade};
            fillPerspective(row, start, end, texels_,
                            Perspective{at.uz, at.vz, at.wz, uz16_, vz16_, wz16_}, rule);
        } else if constexpr (K == SpanKind::texturedLit) {
            // The remainder returned by one span is passed to the next, across rows and triangles,
            // so the order in which these spans are filled can affect the result.
            remainder_ = fillTexturedLit(row, start, end, shade, texels_, at.u, at.v, perPixel_.u,
                                         perPixel_.v, at.shade, perPixel_.shade, remainder_);
        }
    }
}
