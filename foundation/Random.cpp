/*
 * Steps one 32-bit state shared by all callers, wrapping on overflow; from state 1 the first draw
 * is 41.
 */
#include "foundation/Random.h"

namespace {
uint32_t g_randomState = 1;
}

int randomNext() {
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

void randomReset() {
    g_randomState = 1;
}

uint32_t randomState() {
    return g_randomState;
}

void randomSetState(uint32_t state) {
    g_randomState = state;
}
