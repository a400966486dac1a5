#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/Colour.h"

// How a lit colour is made: a vertex's colour gives a brightness, the brightness one of 32
// levels, and each 4-bit channel of the face's colour or texel a value at every level (level 0
// black, 16 the colour itself, 31 nearly white). The software renderer draws by these rules
// through its shade table; the hardware renderer gives its vertices the colours they make, so
// that both pictures agree.
namespace shading {

inline constexpr int kLevels = 32;

// Luma of B, G, R darkened by the fog alpha (0..255): 0..64770. The neutral grey 0x80 unfogged
// gives 32385.
inline int32_t brightness(Ccolour colour, int32_t fog) {
    const int32_t luma = colour.b * 7208 + colour.g * 38666 + colour.r * 19660;
    return ((luma >> 8) & ~0xFF) * fog >> 8;
}

// The brightness as the rasterisers interpolate it: never quite black or white.
inline int32_t limited(int32_t brightness) {
    return std::clamp(brightness, 0x100, 0xFE00);
}

inline int32_t levelOf(int32_t brightness) {
    return (brightness >> 11) & (kLevels - 1);
}

// The 8-bit value of a 4-bit channel at a level.
inline uint32_t channelAt(uint32_t bits, uint32_t level) {
    return level <= 15 ? bits * level : 16 * bits + (16 - bits) * (level - 16);
}

}  // namespace shading
