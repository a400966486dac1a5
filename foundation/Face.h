#pragma once

#include <cstdint>

#include "foundation/Colour.h"

namespace platform {
class File;
}

// Face attribute bits.
enum : uint32_t {
    kFaceTextured = 0x1,
    kFaceWireframe = 0x2,
    kFaceGouraud = 0x4,
    kFaceTransparent = 0x8,
    kFaceTranslucent = 0x10,
    kFaceZCorrection = 0x20,
    kFaceHalfbrite = 0x80,
    kFaceInvisible = 0x100,
    kFaceLightingBit = 0x200,
    kFaceEmitter = 0x400,
    kFaceHalvedColours = 0x800,
    kFaceUnlit = 0x1000,
    kFaceReflection = 0x2000,
    kFaceTextureWave = 0x4000,
    kFaceCornerAlpha = 0x8000,
    kFaceDoubledColour = 0x10000,
    kFaceRemappedCorners = 0x20000,
};

// Face flag bits.
enum : int32_t {
    kFaceFlagCollide = 0x1,
    kFaceFlagOnGround = 0x2,
};

inline constexpr uint16_t kNoCorner = 0xFFFF;
// Bytes of a face in the editor's files.
inline constexpr int kFaceRecordSize = 50;

// A polygon of one to four corners.
struct Cface {
    float uv[4][2] = {};  // texture coordinates in texels, 0..255 across a texture
    Ccolour colour;
    uint16_t index[4] = {};  // vertex indices; kNoCorner = no corner
    uint16_t texture = 0;    // texture bank number
    uint32_t attributes = 0;
    int32_t flags = 0;
    int16_t cornerCount = 0;

    static Cface makePoint(uint32_t attributes, Ccolour colour, uint16_t i0);
    static Cface makeSegment(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1);
    static Cface makeTriangle(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1,
                              uint16_t i2);
    static Cface makeQuad(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1,
                          uint16_t i2, uint16_t i3);
    // uv: the u, v pairs of corners 0..2; corner 3 repeats corner 0's.
    static Cface makeTexTriangle(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1,
                                 uint16_t i2, const float uv[3][2], uint16_t texture);
    // These two make this face over again as makeTexTriangle and a textured quad do, with the
    // colour bytes B, G and R at zero and the alpha byte left as the face had it.
    Cface& makeTexTriangleGrey(uint32_t attributes, uint16_t i0, uint16_t i1, uint16_t i2,
                               const float uv[3][2], uint16_t texture);
    Cface& makeTexQuad(uint32_t attributes, uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3,
                       const float uv[4][2], uint16_t texture);

    Ccolour& colourInto(Ccolour& out) const { return out = colour; }
    // The corner count held to 0..4, for walking the indices.
    int corners() const { return cornerCount < 0 ? 0 : cornerCount > 4 ? 4 : cornerCount; }
    // 1 when index 1 is absent, else 2 when index 2 is, else 3 when index 3 is, else 4.
    void updateCornerCount();
    void reverse();

    // The 50-byte face record; read sets the corner count by the rule and the flags to 0.
    void write(platform::File& file) const;
    void read(platform::File& file);

    // -1 when the screen point lies inside the projected face (edges included) and every corner
    // lies deeper than the limit, else 0. Screen vertices need screenX, screenY and z.
    template <class ScreenVertex>
    int containsScreenPoint(const ScreenVertex* screen, int x, int y, float depthLimit) const;
};

template <class ScreenVertex>
int Cface::containsScreenPoint(const ScreenVertex* screen, int x, int y, float depthLimit) const {
    int n = cornerCount < 0 ? 0 : cornerCount > 4 ? 4 : cornerCount;
    for (int k = 0; k < n; ++k) {
        const ScreenVertex& p = screen[index[k]];
        const ScreenVertex& q = screen[index[(k + 1) % n]];
        // Differences of 32-bit positions take 33 bits and their products 66: far-off corners
        // sit at the ends of the screen range, so the test is done in 128 bits, exactly.
        using Wide = __int128;
        const Wide cross = Wide(int64_t(q.screenX) - p.screenX) * (int64_t(y) - p.screenY) -
                           Wide(int64_t(q.screenY) - p.screenY) * (int64_t(x) - p.screenX);
        if (cross < 0) return 0;
    }
    for (int k = 0; k < n; ++k)
        if (!(screen[index[k]].z > depthLimit)) return 0;
    return -1;
}
