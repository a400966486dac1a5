/*
 * Measures a channel mask's run of set bits: 0x07E0 has width 6, shift 5.
 */
#include "foundation/PixelMask.h"

#include <bit>

int maskWidth(uint32_t mask) {
    // Shifting a 32-bit value by 32 would be undefined.
    if (mask == 0) return 0;
    return std::countr_one(mask >> std::countr_zero(mask));
}

int maskShift(uint32_t mask) {
    return std::countr_zero(mask);  // 32 for a zero mask
}
