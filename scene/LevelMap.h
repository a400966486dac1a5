#pragma once

#include <cstdint>

// The random level generator's map. The scene keeps its two parameters from one generation to
// the next.
struct ClevelMap {
    int32_t corridorChance = 50;  // percent
    int32_t extraLength = 5;

    void reset() {
        corridorChance = 50;
        extraLength = 5;
    }
};
