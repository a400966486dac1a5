#pragma once

#include <cstdint>

#include "foundation/Colour.h"

// A mesh vertex. No file stores the colour or the tag bytes: readers give the defaults and the
// lighting computes the colours again.
struct Cvertex {
    float x = 0, y = 0, z = 0;
    Ccolour colour{0x80, 0x80, 0x80, 0x80};
    // Copied with the vertex and never interpreted.
    uint8_t tag0 = 0;
    uint8_t tag1 = 15;
};
