#pragma once

#include <cstdint>
#include <string_view>

// Pieces of the skeleton export files (.skl) that callers and tests see on their own.

// The version 2.0 flag word: bits 0-5 and 7-8 kept, Reflection (bit 13) moved to bit 10, every
// other bit dropped.
uint32_t repackFaceFlags(uint32_t attributes);
// The number a part is known by in the game: the decimal digits at the start of its name
// (accumulated modulo 2^32, as the 16-bit field keeps only the low bits anyway), or its index
// when the name does not start with a digit.
uint32_t skelPartNumber(std::string_view name, int32_t index);
// A texture coordinate as a corner slot holds it: truncated toward zero with saturation (NaN
// gives 0), then its low 16 bits.
int16_t skelTexel(float value);
