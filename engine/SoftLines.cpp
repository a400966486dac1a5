// Lines, points, markers and single pixels of the software renderer, as they are recorded. All
// take positions relative to the clip rectangle and are clipped to it before they are recorded.
#include <algorithm>
#include <utility>

#include "engine/CommandRecorder.h"
#include "engine/FloatToInt.h"
#include "engine/LineClip.h"
#include "engine/SoftRenderer.h"

namespace {

// Saturates the 64-bit position into int range, so a marker near the limits of int is pinned there
// instead of wrapping to the far side. The other fields stay value-initialised, which suits flat
// lines: drawLine passes on only the screen position for them.
CrenderVertex screenPoint(int64_t x, int64_t y) {
    CrenderVertex v{};
    v.setScreen(saturateToInt(x), saturateToInt(y));
    return v;
}

}  // namespace

// The Gouraud flag decides which colour counts: Gouraud lines blend the colours of the two
// vertices and ignore `colour`, flat lines use `colour` alone.
void CsoftRenderer::drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) {
    if (!state_.clipOrigin()) return;
    if (flags & kFaceGouraud)
        drawGouraudLine(a, b);
    else
        drawFlatLine(flags, a.screen(), b.screen(), colour);
}

void CsoftRenderer::drawPoint(CrenderVertex v, Ccolour colour) {
    drawMarker(v.screenX, v.screenY, colour);
}

// Outlines a square reaching two pixels to each side: a marker at (10, 10) has corners (8, 8) and
// (12, 12). The corners are worked out in 64 bits because x - 2 or x + 2 could overflow an int.
void CsoftRenderer::drawMarker(int x, int y, Ccolour colour) {
    const int64_t x0 = int64_t(x) - 2, x1 = int64_t(x) + 2;
    const int64_t y0 = int64_t(y) - 2, y1 = int64_t(y) + 2;
    drawLine(0, screenPoint(x0, y0), screenPoint(x0, y1), colour);
    drawLine(0, screenPoint(x0, y1), screenPoint(x1, y1), colour);
    drawLine(0, screenPoint(x1, y1), screenPoint(x1, y0), colour);
    drawLine(0, screenPoint(x1, y0), screenPoint(x0, y0), colour);
}

void CsoftRenderer::putPixel(int x, int y, uint16_t pixel) {
    // maxX and maxY are themselves drawable, hence > and not >=.
    if (!state_.clipOrigin() || x < 0 || x > state_.maxX() || y < 0 || y > state_.maxY()) return;
    recorder_->recordPixel(x, y, pixel);
}

void CsoftRenderer::drawFlatLine(uint32_t, Cpoint2 from, Cpoint2 to, Ccolour colour) {
    if (!state_.clipOrigin()) return;
    const std::optional<CclippedLine> clipped =
        clipFlatLine(from, to, state_.maxX(), state_.maxY());
    if (!clipped) return;
    const struct { float x, y; } p{clipped->px, clipped->py}, q{clipped->qx, clipped->qy};

    softraster::Line line{};
    line.gouraud = false;
    line.pixel = state_.packColour(colour);
    line.px = truncToInt(p.x);
    line.py = truncToInt(p.y);
    line.qx = truncToInt(q.x);
    line.qy = truncToInt(q.y);
    // The extents come from the unrounded ends, so they can differ from qx - px and qy - py: from
    // 0.6 to 3.4, px is 0 and qx is 3, but dx is 2.
    line.dx = truncToInt(q.x - p.x);
    line.dy = truncToInt(q.y - p.y);
    line.rowStep = 1;
    // The direction moves into rowStep and dy stays a magnitude.
    if (line.dy < 0) {
        line.rowStep = -1;
        line.dy = -line.dy;
    }
    // The row range is half open and needs its lower bound first, whichever way the line runs:
    // ends on rows 7 and 3 give [3, 8).
    recorder_->recordLine(line, std::min(line.py, line.qy), std::max(line.py, line.qy) + 1);
}

// Clips top and bottom first, then left and right, sorting the ends along the axis in hand so that
// p is the one below zero and q the one past the maximum. The colours are moved with the
// positions, so clipping does not shift the gradient.
void CsoftRenderer::drawGouraudLine(const CrenderVertex& a, const CrenderVertex& b) {
    if (!state_.clipOrigin()) return;
    // Position and the B, G, R channels as 8.8 values.
    struct End {
        int64_t x, y;
        int64_t channel[3];
    };
    auto endOf = [](const CrenderVertex& v) {
        return End{v.screenX, v.screenY, {v.colour.b * 256, v.colour.g * 256, v.colour.r * 256}};
    };
    // Moves the outside end toward the other along the line until `along` reaches the boundary.
    auto moveTo = [](End& outside, const End& other, int64_t End::*along, int64_t End::*across,
                     int64_t boundary) {
        // The divisor cannot be zero, as the calls below come only after the early returns:
        // `other` is then on the inner side of the boundary or on it. From y = -10 to 30 with
        // boundary 0, f is 0.25, and an x running from 100 to 200 becomes 125.
        const float f = float(boundary - outside.*along) / float(other.*along - outside.*along);
        outside.*across += truncToInt(f * float(other.*across - outside.*across));
        for (int k = 0; k < 3; ++k)
            outside.channel[k] += truncToInt(f * float(other.channel[k] - outside.channel[k]));
        outside.*along = boundary;
    };
    End p = endOf(a), q = endOf(b);
    if (p.y > q.y) std::swap(p, q);
    if (q.y < 0 || p.y > state_.maxY()) return;
    if (p.y < 0) moveTo(p, q, &End::y, &End::x, 0);
    if (q.y > state_.maxY()) moveTo(q, p, &End::y, &End::x, state_.maxY());
    // This order is final: p is the left end, so dx is never negative, while y may now run either
    // way and rowStep must carry its sign.
    if (p.x > q.x) std::swap(p, q);
    if (q.x < 0 || p.x > state_.maxX()) return;
    if (p.x < 0) moveTo(p, q, &End::x, &End::y, 0);
    if (q.x > state_.maxX()) moveTo(q, p, &End::x, &End::y, state_.maxX());
    // The moves along x recompute y in floats; the clamp keeps their rounding from naming a row
    // outside the clip rectangle.
    for (End* e : {&p, &q}) e->y = std::clamp<int64_t>(e->y, 0, state_.maxY());

    softraster::Line line{};
    line.gouraud = true;
    line.px = int(p.x);
    line.py = int(p.y);
    line.dx = int(q.x - p.x);
    const int dy = int(q.y - p.y);
    line.dy = dy < 0 ? -dy : dy;
    line.rowStep = dy < 0 ? -1 : 1;
    // 16-bit accumulators, as the channels never leave 0..0xFFFF between the ends.
    const int steps = line.dx < line.dy ? line.dy : line.dx;
    for (int k = 0; k < 3; ++k) {
        line.colour[k] = static_cast<uint16_t>(p.channel[k]);
        // A falling channel wraps: from 0x8000 to 0x4000 in 64 steps the step is -256, stored as
        // 0xFF00, and adding that in 16 bits subtracts 256. A line of a single pixel has no steps,
        // so it skips the division.
        line.step[k] = steps > 0 ? static_cast<uint16_t>((q.channel[k] - p.channel[k]) / steps) : 0;
    }
    line.greenShift = 11 - state_.green().shift;
    line.redShift = 11 - state_.red().shift;
    recorder_->recordLine(line, int(std::min(p.y, q.y)), int(std::max(p.y, q.y)) + 1);
}
