#pragma once

#include <cstdint>

// What the software renderer hands its span fillers: plain values, the same for every
// instruction set the fillers are built for.
namespace spanfill {

// u/z, v/z and 1/z at the first pixel and their increments over 16 pixels.
struct Perspective {
    float uz, vz, wz;
    float uz16, vz16, wz16;
};

// One row's perspective span (keyed or plain textured), for the fillers that take several rows of
// a triangle at once: the call and the values the rows share (vectors of constants, the
// triangle's steps) are then made once for them all, and the spans' set-up side by side.
struct PerspectiveSpan {
    uint16_t* row;
    float* depth;      // keyed spans: the row's depths, indexed by x
    float uz, vz, wz;  // at x0
    float base;        // keyed spans: the row's depth plane at column 0
    int32_t x0, x1;
    uint32_t brightness;  // lit spans: at x0
};

// What a triangle's perspective spans share.
struct PerspectiveShared {
    const uint16_t* image;  // target pixels, or the 12-bit texels for lit spans
    const uint16_t* shade;
    const uint16_t* channels;    // the shade table by channel, or none
    float uz16, vz16, wz16, dx;  // dx: keyed spans' depth a pixel
    uint32_t step;               // lit spans' brightness a pixel
    // Translucent spans: the blend mask, and their depth-test results (a row of ones, for spans
    // that show whole).
    uint32_t blendMask;
    const uint8_t* shown;
};

// The shade table split by channel, as the renderer builds it: entry (c, L) of the shade table is
// the OR of channel k's value at level L for its four bits of c (red c >> 8, green (c >> 4) & 15,
// blue c & 15), held at channels[(k * kChannelLevels + L) * 16 + bits]. Levels 32 to 34 repeat
// level 31, so that the four levels from any level lie in the table. The AVX-512 build reads a
// run's colours from it where the run's levels span at most four: three lookups in registers
// instead of one memory read a pixel.
inline constexpr int kChannelLevels = 35;

// A Gouraud span's step a pixel, with what its runs of one level are measured by, worked out
// once a triangle.
struct GouraudStep {
    static constexpr int64_t kLevel = 2048;
    static constexpr int64_t kGentle = kLevel / 16;  // runs of 16 pixels or more
    int32_t step = 0;
    // ceil(2^32 / |step|) for a gentle step, 0 for any other.
    uint64_t reciprocal = 0;

    GouraudStep() = default;
    explicit GouraudStep(uint32_t perPixel) : step(int32_t(perPixel)) {
        const int64_t magnitude = step < 0 ? -int64_t(step) : step;
        if (magnitude > 0 && magnitude <= kGentle)
            reciprocal = ((uint64_t(1) << 32) + uint64_t(magnitude) - 1) / uint64_t(magnitude);
    }
};

}  // namespace spanfill
