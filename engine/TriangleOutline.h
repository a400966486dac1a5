#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/RenderVertex.h"
#include "engine/SoftCommands.h"

// A triangle's shape as both the recording thread and the bands see it: its outline, rows and
// depth plane, worked out by the same code on both sides so that they agree.
namespace softraster {

// The twice-over area of (a, b, c), from their positions' differences: positions are integers
// well within a double's exact range, so these are the floats the differences of their doubles
// would give.
template <class P>
[[gnu::always_inline]] inline float areaOf(const P& a, const P& b, const P& c) {
    return float(a.x - c.x) * float(b.y - c.y) - float(b.x - c.x) * float(a.y - c.y);
}

// Written field by field into its place: a plane returned by value went through the stack in
// pieces and was read back whole, which waits until every store before it has been done. area is
// areaOf(a, b, c). P is anything with int64_t x and y and float wz.
template <class P>
[[gnu::always_inline]] inline void planeThrough(const P& a, const P& b, const P& c, float area,
                                                DepthPlane& plane) {
    plane.dx = plane.dy = 0;
    plane.c = std::isfinite(a.wz) ? a.wz : 0.0f;
    if (area == 0 || !std::isfinite(area)) return;
    const float dx = (float(b.y - c.y) * (a.wz - c.wz) - float(a.y - c.y) * (b.wz - c.wz)) / area;
    const float dy = (float(a.x - c.x) * (b.wz - c.wz) - float(b.x - c.x) * (a.wz - c.wz)) / area;
    const float at = c.wz - dx * float(c.x) - dy * float(c.y);
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(at)) return;
    plane.dx = dx;
    plane.dy = dy;
    plane.c = at;
}

// A triangle's corners in the set-up's order: A the highest (the first of equal ones), then B
// and C in winding order; whether the left edge A->C is the long one (the right edge bends at B);
// and its area, twice over. P is anything with int64_t x and y relative to the clip rectangle.
template <class P>
struct Outline {
    const P *A, *B, *C, *lowest;
    bool longLeft;
    float area;
};

// False when the triangle draws nothing: no rows inside the clip rectangle's, or (testsArea) not
// clockwise or too thin. Recording and set-up both ask it, so that they agree.
template <class P>
[[gnu::always_inline]] inline bool outline(const P& a, const P& b, const P& c, bool testsArea,
                                           int64_t maxY, Outline<P>& o) {
    // The corners turned so that A is the highest, in selects rather than indices modulo 3.
    const P *A = &a, *B = &b, *C = &c;
    if (b.y < a.y) {
        A = &b;
        B = &c;
        C = &a;
    }
    if (c.y < A->y) {
        A = &c;
        B = &a;
        C = &b;
    }
    o.A = A;
    o.B = B;
    o.C = C;
    o.longLeft = C->y > B->y;
    o.lowest = o.longLeft ? C : B;
    if (o.lowest->y <= A->y || o.lowest->y <= 0 || A->y > maxY) return false;
    o.area = areaOf(*A, *B, *C);
    // Only clockwise triangles of some size are drawn.
    return !testsArea || o.area >= 1.0f;
}

// A corner's position relative to the clip rectangle, as recording takes it.
struct Position {
    int64_t x, y;
};

// v's position relative to a clip rectangle's corner (x0, y0).
[[gnu::always_inline]] inline Position positionOf(const CrenderVertex& v, int x0, int y0) {
    return {int64_t(v.screenX) - x0, int64_t(v.screenY) - y0};
}

// The rows [top, bottom) of the clip rectangle that a triangle of a kind that tests its area
// covers (maxY and height: the clip rectangle's); false when its set-up would draw nothing.
[[gnu::always_inline]] inline bool outlineRows(const Position& a, const Position& b,
                                               const Position& c, int64_t maxY, int64_t height,
                                               int32_t& top, int32_t& bottom) {
    Outline<Position> o;
    if (!outline(a, b, c, true, maxY, o)) return false;
    top = int32_t(std::max<int64_t>(o.A->y, 0));
    bottom = int32_t(std::min<int64_t>(o.lowest->y, height));
    return top < bottom;
}

}  // namespace softraster
