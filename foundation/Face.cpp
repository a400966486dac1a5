/*
 * Builds, reverses and stores polygons of one to four corners. The makers all go through
 * withIndices, which sets default texture coordinates and derives the corner count from the
 * indices; the textured ones then put their own coordinates and bank over these. In a file a face
 * is a fixed 50-byte record without flags or corner count, so read has to restore both.
 */
#include "foundation/Face.h"

#include <utility>

#include "platform/File.h"
#include "platform/LittleEndian.h"

namespace {

constexpr float kDefaultUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}};

Cface withIndices(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1, uint16_t i2,
                  uint16_t i3) {
    // A fresh face, so flags and texture start at 0; the makers that reassign *this therefore
    // clear the flags of the face they replace.
    Cface face;
    face.attributes = attributes;
    face.colour = colour;
    face.index[0] = i0;
    face.index[1] = i1;
    face.index[2] = i2;
    face.index[3] = i3;
    for (int k = 0; k < 4; ++k) {
        face.uv[k][0] = kDefaultUv[k][0];
        face.uv[k][1] = kDefaultUv[k][1];
    }
    face.updateCornerCount();
    return face;
}

// Black in B, G and R with the alpha a face already has.
Ccolour greyKeepingAlpha(const Ccolour& colour) {
    return Ccolour{0, 0, 0, colour.a};
}

}  // namespace

Cface Cface::makePoint(uint32_t attributes, Ccolour colour, uint16_t i0) {
    return withIndices(attributes, colour, i0, kNoCorner, kNoCorner, kNoCorner);
}

Cface Cface::makeSegment(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1) {
    return withIndices(attributes, colour, i0, i1, kNoCorner, kNoCorner);
}

Cface Cface::makeTriangle(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1,
                          uint16_t i2) {
    return withIndices(attributes, colour, i0, i1, i2, kNoCorner);
}

Cface Cface::makeQuad(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1, uint16_t i2,
                      uint16_t i3) {
    return withIndices(attributes, colour, i0, i1, i2, i3);
}

Cface Cface::makeTexTriangle(uint32_t attributes, Ccolour colour, uint16_t i0, uint16_t i1,
                             uint16_t i2, const float uv[3][2], uint16_t texture) {
    Cface face = withIndices(attributes, colour, i0, i1, i2, kNoCorner);
    for (int k = 0; k < 3; ++k) {
        face.uv[k][0] = uv[k][0];
        face.uv[k][1] = uv[k][1];
    }
    face.uv[3][0] = uv[0][0];
    face.uv[3][1] = uv[0][1];
    face.texture = texture;
    return face;
}

Cface& Cface::makeTexTriangleGrey(uint32_t attributes, uint16_t i0, uint16_t i1, uint16_t i2,
                                  const float uv[3][2], uint16_t texture) {
    // The new face is complete before the assignment, so the old colour's alpha can still be read.
    return *this = makeTexTriangle(attributes, greyKeepingAlpha(colour), i0, i1, i2, uv, texture);
}

Cface& Cface::makeTexQuad(uint32_t attributes, uint16_t i0, uint16_t i1, uint16_t i2, uint16_t i3,
                          const float uv[4][2], uint16_t texture) {
    *this = withIndices(attributes, greyKeepingAlpha(colour), i0, i1, i2, i3);
    // uv must not be this face's own array: the assignment above has already overwritten that with
    // the defaults.
    for (int k = 0; k < 4; ++k) {
        this->uv[k][0] = uv[k][0];
        this->uv[k][1] = uv[k][1];
    }
    this->texture = texture;
    return *this;
}

void Cface::updateCornerCount() {
    // The first absent index decides, whatever follows it: {5, kNoCorner, 7, 8} counts as 1. Index
    // 0 is not looked at, so the count is at least 1. Call this again after changing the indices.
    cornerCount = index[1] == kNoCorner   ? 1
                  : index[2] == kNoCorner ? 2
                  : index[3] == kNoCorner ? 3
                                          : 4;
}

void Cface::reverse() {
    // cornerCount is a public field, so it is held to the four places the arrays have.
    int n = cornerCount < 0 ? 0 : cornerCount > 4 ? 4 : cornerCount;
    // Only the corners in use are swapped, which keeps kNoCorner at the end: a triangle swaps 0
    // and 2, a quad 0 with 3 and 1 with 2. Each corner's coordinates move with its index, so the
    // texture stays in place while the winding turns round.
    for (int i = 0; i < n / 2; ++i) {
        std::swap(index[i], index[n - 1 - i]);
        std::swap(uv[i][0], uv[n - 1 - i][0]);
        std::swap(uv[i][1], uv[n - 1 - i][1]);
    }
}

void Cface::write(platform::File& file) const {
    using namespace platform;
    uint8_t record[kFaceRecordSize];
    record[0] = colour.b;
    record[1] = colour.g;
    record[2] = colour.r;
    record[3] = colour.a;
    // Eight bytes a corner, u then v: corner 3 has u at 28 and v at 32, ending where the indices
    // start at 36.
    for (int k = 0; k < 4; ++k) {
        putF32(record + 4 + k * 8, uv[k][0]);
        putF32(record + 8 + k * 8, uv[k][1]);
    }
    for (int k = 0; k < 4; ++k) putU16(record + 36 + k * 2, index[k]);
    putU32(record + 44, attributes);
    putU16(record + 48, texture);
    file.write(record, sizeof record);
}

void Cface::read(platform::File& file) {
    using namespace platform;
    uint8_t record[kFaceRecordSize];
    file.read(record, sizeof record);
    colour = Ccolour{record[0], record[1], record[2], record[3]};
    for (int k = 0; k < 4; ++k) {
        uv[k][0] = getF32(record + 4 + k * 8);
        uv[k][1] = getF32(record + 8 + k * 8);
    }
    for (int k = 0; k < 4; ++k) index[k] = getU16(record + 36 + k * 2);
    attributes = getU32(record + 44);
    texture = getU16(record + 48);
    flags = 0;
    // Must follow the reading of the indices, from which the count is taken.
    updateCornerCount();
}
