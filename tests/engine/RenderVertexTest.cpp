/*
 * Checks how a vertex is interpolated between two ends, at a given depth or at a fraction along a
 * screen edge, and how values that do not fit are held. The cases share two constant ends, at
 * depths 2 and 6, and compare against results worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/RenderVertex.h"

namespace {

// The screen position is passed in, not projected from x, y and z, so the caller must keep them
// consistent.
CrenderVertex corner(float x, float y, float z, float u, float v, Ccolour colour, int fog, int sx,
                     int sy) {
    CrenderVertex r{};
    r.x = x;
    r.y = y;
    r.z = z;
    r.reciprocalDepth = 1.0f / z;
    r.u = u;
    r.v = v;
    r.colour = colour;
    r.fogAlpha = fog;
    r.setScreen(sx, sy);
    return r;
}

// Projected about the centre (320, 240): 100/2 + 320 = 370 and 240 - 50/2 = 215. Colours are
// listed blue, green, red, alpha.
const CrenderVertex kA = corner(100, 50, 2, 3, 4, {10, 20, 30, 40}, 200, 370, 215);
const CrenderVertex kB = corner(-50, 10, 6, 7, 8, {11, 200, 30, 60}, 101, 312, 238);

}  // namespace

TEST(RenderVertex, AtDepthOfTheFirstEndIsThatEnd) {
    CrenderVertex r = CrenderVertex::atDepth(kA, kB, 2, 320, 240);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.z, 2);
    EXPECT_EQ(r.u, 3);
    EXPECT_EQ(r.v, 4);
    EXPECT_EQ(r.colour, kA.colour);
    EXPECT_EQ(r.fogAlpha, 200);
    EXPECT_EQ(r.reciprocalDepth, 0.5f);
    EXPECT_EQ(r.screen(), (Cpoint2{370, 215}));
}

// Rounding halves up would give 233, 11 and 151 for the three halves.
TEST(RenderVertex, AtDepthHalfwayRoundsHalvesToEven) {
    CrenderVertex r = CrenderVertex::atDepth(kA, kB, 4, 320, 240);
    EXPECT_EQ(r.x, 25);
    EXPECT_EQ(r.y, 30);
    EXPECT_EQ(r.u, 5);
    EXPECT_EQ(r.screenX, 326);  // 25/4 + 320 = 326.25
    EXPECT_EQ(r.screenY, 232);  // 240 - 30/4 = 232.5
    EXPECT_EQ(r.colour.b, 10);  // 10.5
    EXPECT_EQ(r.colour.g, 110);
    EXPECT_EQ(r.colour.a, 50);
    EXPECT_EQ(r.fogAlpha, 150);  // 150.5
}

TEST(RenderVertex, AtScreenEdge) {
    CrenderVertex start = CrenderVertex::atScreenEdge(kA, kB, 0);
    EXPECT_FLOAT_EQ(start.x, kA.x);
    EXPECT_FLOAT_EQ(start.u, kA.u);
    EXPECT_EQ(start.screen(), kA.screen());
    EXPECT_EQ(start.colour, kA.colour);
    EXPECT_EQ(start.fogAlpha, kA.fogAlpha);

    CrenderVertex end = CrenderVertex::atScreenEdge(kA, kB, 1);
    EXPECT_EQ(end.screen(), kB.screen());
    EXPECT_FLOAT_EQ(end.z, 6);

    // Halfway on the screen lies nearer the near end in depth: 1/z is what is linear.
    CrenderVertex half = CrenderVertex::atScreenEdge(kA, kB, 0.5f);
    // 1/z is 0.5 * 1/2 + 0.5 * 1/6 = 1/3.
    EXPECT_FLOAT_EQ(half.z, 3);
    EXPECT_FLOAT_EQ(half.u, 4);  // (0.5 * 3/2 + 0.5 * 7/6) * 3
    EXPECT_EQ(half.screenX, 341);
    EXPECT_EQ(half.screenY, 227);  // 215 + round(11.5), halves to even

    // A channel that comes out above 255 is held there.
    CrenderVertex bright = kA, brighter = kA;
    // Unclamped, red would be 200 + 1.5 * 55 = 282.5.
    bright.colour.r = 200;
    brighter.colour.r = 255;
    EXPECT_EQ(CrenderVertex::atScreenEdge(bright, brighter, 1.5f).colour.r, 255);
}

TEST(RenderVertex, FarOffEndsSaturate) {
    CrenderVertex far = kB;
    far.setScreen(2147483000, -2147483000);
    // Fraction 2 extrapolates to about twice the far position, beyond the range of int.
    CrenderVertex r = CrenderVertex::atScreenEdge(kA, far, 2);
    EXPECT_EQ(r.screenX, 2147483647);
    EXPECT_EQ(r.screenY, -2147483647 - 1);
    CrenderVertex flat = kA;
    CrenderVertex nan = CrenderVertex::atDepth(kA, flat, 5, 0, 0);  // b.z - a.z = 0
    // Red is 30 at both ends, so 0 can only come from the NaN that infinity times a zero
    // difference gives.
    EXPECT_EQ(nan.colour.r, 0);
}

TEST(RenderVertex, PointSum) {
    EXPECT_EQ((Cpoint2{1, -2} + Cpoint2{10, 20}), (Cpoint2{11, 18}));
}
