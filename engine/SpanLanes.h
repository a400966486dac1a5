#pragma once

#include <cstdint>

// Registers as lanes of one width, as the compiler's vector types: they take the operators of
// the integers (a scalar standing for itself in every lane), so that a filler's rule is written
// once, as a template, for one pixel and for every register width.
namespace spanfill {

using U32x4 = uint32_t __attribute__((vector_size(16)));
using U32x8 = uint32_t __attribute__((vector_size(32)));
using U32x16 = uint32_t __attribute__((vector_size(64)));
using I32x8 = int32_t __attribute__((vector_size(32)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using U16x16 = uint16_t __attribute__((vector_size(32)));

}  // namespace spanfill
