#pragma once

#include <cstdint>

// A mouse position in a view's pixels, 16 bits a coordinate as the input hook records it.
struct CmousePoint {
    int16_t x = 0;
    int16_t y = 0;
};
