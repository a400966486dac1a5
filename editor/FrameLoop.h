#pragma once

#include <cstdint>

// One frame: the elapsed time, the edit mode's update, then every view that needs drawing.

// System time in milliseconds of the last frame (0 at start, so the first frame counts 250 ms).
extern uint32_t g_frameTime;

// Runs a frame while the application is active; true when the loop should come back at once.
bool onIdle();
void frameTick();
void renderViews(float elapsedMs);
void renderModelerView(float elapsedMs);
void renderTextureView();

// The elapsed time of a frame: t - last as an unsigned 32-bit difference, clamped to 250 ms.
float frameElapsed(uint32_t now, uint32_t last);
