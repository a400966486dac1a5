#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/FloatToInt.h"

// The software renderer's span fillers: each fills pixels [x0, x1) of one row. Colours come from
// the shade table (entry colour index * 32 + level, a texel being its colour index times 16, so
// texel t at level L is entry (t << 1) | L); nothing here allocates or divides per pixel.
//
// Texture coordinates are 8.8 texels in wrapping 32-bit words: only their low 16 bits address
// the 256x256 texels, so overflow on far-off triangles is harmless.
namespace spanfill {

inline uint32_t texelIndex(uint32_t u, uint32_t v) {
    return ((v & 0xFF00u) + (u >> 8)) & 0xFFFFu;
}

// Bits 11-15 of the brightness, held at 31 where the dither remainder or the steps of a sliver
// carry it past the table (a level of 32 would otherwise wrap round to black). A value that
// wrapped below 0 reads as level 31 too, as its bits 11-15 do.
inline uint32_t shadeLevel(uint32_t brightness) {
    return std::min(brightness >> 11, 31u);
}

// Half and half; mask keeps each channel's bits from spilling into the next one.
inline uint16_t blend(uint32_t a, uint32_t b, uint32_t mask) {
    return static_cast<uint16_t>(((a >> 1) & mask) + ((b >> 1) & mask));
}

inline void fillFlat(uint16_t* row, int x0, int x1, uint16_t pixel) {
    if (x1 > x0) std::fill(row + x0, row + x1, pixel);
}

// Translucency without blending: the pixels whose x + y is odd, a checkerboard over the rows.
inline void fillFlatBlend(uint16_t* row, int x0, int x1, uint16_t pixel, int rowParity) {
    for (int x = x0 + ((rowParity ^ x0 ^ 1) & 1); x < x1; x += 2) row[x] = pixel;
}

// colourBase is the colour index times 32. The level changes only every 2048 / |step| pixels: on
// gentle slopes whole runs of one level are filled at once, with the same result pixel by pixel.
inline void fillGouraud(uint16_t* row, int x0, int x1, const uint16_t* shade, uint32_t colourBase,
                        uint32_t brightness, uint32_t step) {
    constexpr int64_t kLevel = 2048;
    constexpr int64_t kGentle = kLevel / 16;  // runs of 16 pixels or more
    const int64_t count = int64_t(x1) - x0;
    const int64_t first = int32_t(brightness), slope = int32_t(step);
    const int64_t last = first + slope * (count - 1);
    if (count <= 0) return;
    if (slope > kGentle || slope < -kGentle || last != int32_t(last)) {
        for (int x = x0; x < x1; ++x) {
            row[x] = shade[colourBase | shadeLevel(brightness)];
            brightness += step;
        }
        return;
    }
    int64_t value = first;
    for (int64_t x = x0; x < x1;) {
        const int64_t level = value >> 11;
        int64_t run = x1 - x;
        if (slope > 0)
            run = std::min(run, ((level + 1) * kLevel - value + slope - 1) / slope);
        else if (slope < 0)
            run = std::min(run, (value - level * kLevel) / -slope + 1);
        const uint16_t pixel = shade[colourBase | shadeLevel(uint32_t(value))];
        std::fill(row + x, row + x + run, pixel);
        x += run;
        value += slope * run;
    }
}

// Translucent Gouraud: the face's pixel blended over the row where the interpolated alpha x fog
// has bit 15 set.
inline void fillGouraudBlend(uint16_t* row, int x0, int x1, uint16_t pixel, uint32_t alpha,
                             uint32_t step, uint32_t blendMask) {
    for (int x = x0; x < x1; ++x) {
        if (alpha & 0x8000) row[x] = blend(pixel, row[x], blendMask);
        alpha += step;
    }
}

// Lit, affine textured. The remainder carries the fraction of the shade level from pixel to
// pixel and span to span (error diffusion); the new remainder is returned. The remainder at a
// pixel is the running sum of the brightnesses before it, modulo 2048, which keeps the loop's
// dependency chains to one add each.
inline uint32_t fillTexturedLit(uint16_t* row, int x0, int x1, const uint16_t* shade,
                                const uint16_t* texels, uint32_t u, uint32_t v, uint32_t du,
                                uint32_t dv, uint32_t brightness, uint32_t step,
                                uint32_t remainder) {
    uint32_t sum = remainder;
    for (int x = x0; x < x1; ++x) {
        uint32_t texel = texels[texelIndex(u, v)];
        row[x] = shade[(texel << 1) | shadeLevel(brightness + (sum & 0x7FF))];
        sum += brightness;
        u += du;
        v += dv;
        brightness += step;
    }
    return sum & 0x7FF;
}

// u/z, v/z and 1/z at the first pixel and their increments over 16 pixels.
struct Perspective {
    float uz, vz, wz;
    float uz16, vz16, wz16;
};

// 1/n for the last run of a span, n below 16: the same floats as dividing, without the division.
inline constexpr float kReciprocal[16] = {
    0,        1.0f / 1, 1.0f / 2,  1.0f / 3,  1.0f / 4,  1.0f / 5,  1.0f / 6,  1.0f / 7,
    1.0f / 8, 1.0f / 9, 1.0f / 10, 1.0f / 11, 1.0f / 12, 1.0f / 13, 1.0f / 14, 1.0f / 15};

// Perspective-correct texturing: one division per 16 pixels and at the end of the span, affine
// in between. The rule writes (or skips) each pixel from its texel.
template <class Rule>
inline void fillPerspective(uint16_t* row, int x0, int x1, const uint16_t* texels, Perspective p,
                            Rule& rule) {
    float z = 1.0f / p.wz;
    uint32_t u = static_cast<uint32_t>(truncToInt(p.uz * z));
    uint32_t v = static_cast<uint32_t>(truncToInt(p.vz * z));
    uint16_t* pixel = row + x0;
    for (int left = x1 - x0; left > 0;) {
        uint32_t du, dv;
        int run;
        if (left >= 16) {
            p.uz += p.uz16;
            p.vz += p.vz16;
            p.wz += p.wz16;
            float next = 1.0f / p.wz;
            du = static_cast<uint32_t>((int64_t(truncToInt(p.uz * next)) - int32_t(u)) >> 4);
            dv = static_cast<uint32_t>((int64_t(truncToInt(p.vz * next)) - int32_t(v)) >> 4);
            run = 16;
        } else {
            float part = float(left) * 0.0625f;
            p.uz += p.uz16 * part;
            p.vz += p.vz16 * part;
            p.wz += p.wz16 * part;
            float next = 1.0f / p.wz;
            float perPixel = kReciprocal[left];
            du = static_cast<uint32_t>(truncToInt((p.uz * next - float(int32_t(u))) * perPixel));
            dv = static_cast<uint32_t>(truncToInt((p.vz * next - float(int32_t(v))) * perPixel));
            run = left;
        }
        left -= run;
        for (uint16_t* end = pixel + run; pixel != end; ++pixel) {
            rule(pixel, texels[texelIndex(u, v)]);
            u += du;
            v += dv;
        }
    }
}

// The pixel rules of the perspective fillers. Texel 0 is the transparent texel of the keyed and
// translucent ones; the lit ones step their brightness at every pixel, drawn or not.
struct TexturedRule {
    const uint16_t* shade;
    void operator()(uint16_t* pixel, uint32_t texel) { *pixel = shade[(texel << 1) | 16]; }
};

struct KeyedRule {
    const uint16_t* shade;
    void operator()(uint16_t* pixel, uint32_t texel) {
        if (texel) *pixel = shade[(texel << 1) | 16];
    }
};

struct BlendRule {
    const uint16_t* shade;
    uint32_t blendMask;
    void operator()(uint16_t* pixel, uint32_t texel) {
        if (texel) *pixel = blend(shade[(texel << 1) | 16], *pixel, blendMask);
    }
};

struct LitKeyedRule {
    const uint16_t* shade;
    uint32_t brightness, step;
    void operator()(uint16_t* pixel, uint32_t texel) {
        if (texel) *pixel = shade[(texel << 1) | shadeLevel(brightness)];
        brightness += step;
    }
};

struct LitBlendRule {
    const uint16_t* shade;
    uint32_t brightness, step;
    uint32_t blendMask;
    void operator()(uint16_t* pixel, uint32_t texel) {
        if (texel) *pixel = blend(shade[(texel << 1) | shadeLevel(brightness)], *pixel, blendMask);
        brightness += step;
    }
};

}  // namespace spanfill
