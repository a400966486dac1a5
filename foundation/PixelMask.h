#pragma once

#include <cstdint>

// Channel masks of device pixels: where an 8-bit channel value lands in a pixel.

// The number of consecutive set bits from the lowest set bit; 0 for a zero mask.
int maskWidth(uint32_t mask);
// The index of the lowest set bit; 32 for a zero mask.
int maskShift(uint32_t mask);

// The top `width` bits of an 8-bit channel value, moved to `shift`: (value >> (8 - width)) <<
// shift. An empty channel (width 0 or shift 32) contributes nothing; a channel wider than 8 bits
// gets the value widened.
inline uint32_t placeChannel(uint32_t value8, int width, int shift) {
    if (width <= 0 || shift < 0 || shift >= 32) return 0;
    uint64_t bits = width <= 8 ? value8 >> (8 - width) : uint64_t(value8) << (width - 8);
    return static_cast<uint32_t>(bits << shift);
}

// A channel mask with its width and shift worked out once.
struct ChannelMask {
    uint32_t mask = 0;
    int width = 0;
    int shift = 32;

    ChannelMask() = default;
    explicit ChannelMask(uint32_t m) : mask(m), width(maskWidth(m)), shift(maskShift(m)) {}
    uint32_t place(uint32_t value8) const { return placeChannel(value8, width, shift); }
    // The channel of a pixel back on the 8-bit scale, its low bits 0 (its top 8 bits when wider).
    uint8_t take(uint32_t pixel) const {
        if (width <= 0 || shift < 0 || shift >= 32) return 0;
        const uint32_t bits = (pixel & mask) >> shift;
        return static_cast<uint8_t>(width <= 8 ? bits << (8 - width) : bits >> (width - 8));
    }
};
