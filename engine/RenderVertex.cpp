/*
 * Builds the new vertex where a polygon edge is cut. One cut is made in view space at a given
 * depth, where values are blended directly and the result is projected afresh; the other is made
 * on the screen, where most values must be weighted by 1/z. Both return a new vertex by value and
 * leave the ends untouched.
 */
#include "engine/RenderVertex.h"

#include <algorithm>

#include "engine/FloatToInt.h"

namespace {

uint8_t Ccolour::*const kChannels[4] = {&Ccolour::b, &Ccolour::g, &Ccolour::r, &Ccolour::a};

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// a + round(t * (b - a)), held in the 32-bit range however far off the ends or t are.
int32_t linearOnScreen(int32_t a, int32_t b, float t) {
    // Far beyond any 32-bit result, so the clamp never changes an answer that fits, yet a + delta
    // cannot overflow 64 bits.
    constexpr int64_t kFar = int64_t(1) << 40;
    int64_t delta = std::clamp(roundToInt64(t * float(int64_t(b) - a)), -kFar, kFar);
    return saturateToInt(a + delta);
}

}  // namespace

CrenderVertex CrenderVertex::atDepth(const CrenderVertex& a, const CrenderVertex& b, float depth,
                                     float centreX, float centreY) {
    CrenderVertex out;
    // The ends must differ in depth. From z 128 to 384, a cut at 256 gives t = 0.5.
    float t = (depth - a.z) / (b.z - a.z);
    out.x = lerp(a.x, b.x, t);
    out.y = lerp(a.y, b.y, t);
    out.z = lerp(a.z, b.z, t);
    out.u = lerp(a.u, b.u, t);
    out.v = lerp(a.v, b.v, t);
    out.fogAlpha = roundToInt(float(int64_t(b.fogAlpha) - a.fogAlpha) * t + float(a.fogAlpha));
    for (auto channel : kChannels)
        out.colour.*channel = roundToByte(lerp(a.colour.*channel, b.colour.*channel, t));
    out.reciprocalDepth = 1.0f / out.z;
    out.screenX = roundToInt(out.x * out.reciprocalDepth + centreX);
    out.screenY = roundToInt(centreY - out.y * out.reciprocalDepth);
    return out;
}

CrenderVertex CrenderVertex::atScreenEdge(const CrenderVertex& a, const CrenderVertex& b, float t) {
    CrenderVertex out;
    const float ra = a.reciprocalDepth, rb = b.reciprocalDepth;
    // 1/z is linear on the screen: halfway between depths 256 and 768, z is 384, and u running
    // from 0 to 256 is 64, not 128.
    out.reciprocalDepth = ra + (rb - ra) * t;
    out.z = 1.0f / out.reciprocalDepth;
    // Interpolated in 1/z space, as the picture is.
    auto correct = [&](float va, float vb) { return (ra * va + t * (rb * vb - ra * va)) * out.z; };
    out.x = correct(a.x, b.x);
    out.y = correct(a.y, b.y);
    out.u = correct(a.u, b.u);
    out.v = correct(a.v, b.v);
    // Screen position and fog are linear on the screen.
    out.screenX = linearOnScreen(a.screenX, b.screenX, t);
    out.screenY = linearOnScreen(a.screenY, b.screenY, t);
    out.fogAlpha = roundToInt(t * float(int64_t(b.fogAlpha) - a.fogAlpha) + float(a.fogAlpha));
    for (auto channel : kChannels)
        out.colour.*channel = roundToByte(correct(a.colour.*channel, b.colour.*channel));
    return out;
}
