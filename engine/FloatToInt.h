#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Float to integer conversions that saturate: NaN gives 0, values beyond the 32-bit range give
// the nearest limit. Far-off vertices and degenerate triangles produce such values.

// Always inlined: the AVX-512 build of the span fillers calls it too, and must not leave an AVX
// copy behind for the linker to hand to everyone else.
[[gnu::always_inline]] inline int32_t truncToInt(float value) {
#if defined(__SSE2__)
    // The processor's conversion answers the lowest integer for everything out of range and for
    // NaN, so only that answer needs a second look: one conversion and one test in the usual case.
    const int32_t fast = _mm_cvttss_si32(_mm_set_ss(value));
    if (fast != std::numeric_limits<int32_t>::min()) [[likely]]
        return fast;
#endif
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value > -2147483648.0f) return static_cast<int32_t>(value);
    return value != value ? 0 : std::numeric_limits<int32_t>::min();
}

// Rounds to the nearest integer, halves to even.
inline int32_t roundToInt(float value) {
    return truncToInt(std::nearbyint(value));
}

inline int64_t roundToInt64(float value) {
    value = std::nearbyint(value);
    if (value >= 9223372036854775808.0f) return std::numeric_limits<int64_t>::max();
    if (value > -9223372036854775808.0f) return static_cast<int64_t>(value);
    return value != value ? 0 : std::numeric_limits<int64_t>::min();
}

inline int32_t saturateToInt(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

inline uint8_t roundToByte(float value) {
    int32_t rounded = roundToInt(value);
    return static_cast<uint8_t>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}
