#pragma once

#include <cstdint>

// A colour word stored as the bytes B, G, R, A (the 32-bit word 0xAARRGGBB).
struct Ccolour {
    uint8_t b = 0, g = 0, r = 0, a = 0;

    Ccolour& set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
        r = red;
        g = green;
        b = blue;
        a = alpha;
        return *this;
    }
    uint32_t word() const {
        return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 |
               static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(a) << 24;
    }
    static Ccolour fromWord(uint32_t w) {
        return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
    }
    friend bool operator==(const Ccolour&, const Ccolour&) = default;
};

// Alpha 64, as every colour the editor makes.
inline Ccolour makeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return Ccolour().set(red, green, blue, 64);
}

// Editor drawing colours are 5-6-5 words widened as blue = bits 0-4 * 8, green = bits 6-10 * 8
// (bit 5 unused), red = bits 11-15 * 8, alpha 64.
inline Ccolour colourFrom565(uint16_t c) {
    return makeColour(static_cast<uint8_t>(((c >> 11) & 31) * 8),
                      static_cast<uint8_t>(((c >> 6) & 31) * 8),
                      static_cast<uint8_t>((c & 31) * 8));
}
