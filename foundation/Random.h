#pragma once

#include <cstdint>

// The editor's one random generator, never seeded, so every run draws the same sequence:
// state = state * 214013 + 2531011, result = bits 16..30 of the state (0..32767).
int randomNext();
// Back to the start-up state (tests).
void randomReset();
// The generator's state, to be read and set again (tests, and checks of a sequence).
uint32_t randomState();
void randomSetState(uint32_t state);
