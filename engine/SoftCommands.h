#pragma once

#include <cstdint>

// What the software renderer records and its bands later run: the drawing commands, as the
// recording thread writes them and the band threads read them.
namespace softraster {

// The ten ways of filling a triangle, chosen by its flags.
enum class SpanKind : uint8_t {
    flat,
    flatBlend,
    gouraud,
    gouraudBlend,
    textured,
    texturedKey,
    texturedBlend,
    texturedLit,
    texturedLitKey,
    texturedLitBlend,
};

// Kinds drawn at frame end.
constexpr bool defers(SpanKind kind) {
    using K = SpanKind;
    return kind == K::flatBlend || kind == K::gouraudBlend || kind == K::texturedKey ||
           kind == K::texturedBlend || kind == K::texturedLitKey || kind == K::texturedLitBlend;
}

// The depth that a triangle's pixel (x, y) of the clip rectangle gets: 1/z on the plane of its
// three corners, row first then column, in floats: base(y) = c + dy * y, then base + dx * x.
// Larger is nearer. Tests work out the visible face of a pixel from it.
struct DepthPlane {
    float dx, dy, c;
    float rowBase(int y) const { return c + dy * float(y); }
    float at(int x, int y) const { return rowBase(y) + dx * float(x); }
};

// A triangle as it is recorded: its corners as the caller gave them, reduced to what its kind
// reads. Its set-up is a pure function of these bytes, so every band the triangle reaches
// works it out again and finds the same values; the recording thread writes 96 bytes instead
// of the set-up's 250, and the set-up is spread over the threads.
struct Corner {
    int32_t x, y;   // the target's pixels, not yet relative to the clip rectangle
    float u, v;     // texels
    float wz;       // 1 / z
    int32_t shade;  // brightness
};
struct RecordedTriangle {
    Corner corners[3];
    const uint16_t* image;  // texels (lit kinds) or target pixels (the other textured kinds)
    uint32_t colourValue;
    SpanKind kind;
};
// An opaque quad as one command: the triangles (A, B, C) and (A, C, D), set up and drawn in
// that order, as two triangle commands would be. Meshes come mostly as quads: half the
// commands to record and to read, and four corners written instead of six.
struct RecordedQuad {
    RecordedTriangle first;
    Corner fourth;
};
// Rows [top, bottom) of the clip rectangle that a command may touch.
struct RowSpan {
    int32_t top, bottom;
};
struct Line {
    // Flat: both ends, already clipped, and the pixel. Gouraud: the start, the steps and
    // the colour channels.
    int32_t px, py, qx, qy, dx, dy, rowStep;
    uint16_t pixel;
    bool gouraud;
    uint16_t colour[3], step[3];
    int greenShift, redShift;
};
enum class CommandType : uint8_t { triangle, quad, line, pixel, reset, frameEnd };
struct Command {
    union {
        RecordedTriangle triangle;
        RecordedQuad quad;
        Line line;
        struct {
            int32_t x, y;
            uint16_t value;
        } pixel;
        int32_t deferredCount;  // frameEnd: the deferred triangles to draw
    };
    CommandType type;
};

}  // namespace softraster
