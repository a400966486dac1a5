#pragma once

#include <cstdint>

class CeditMode;

// One frame: the elapsed time, the edit mode's update, then every view that needs drawing.

// System time in milliseconds of the last frame (0 at start, so the first frame counts 250 ms).
extern uint32_t g_frameTime;

// Runs a frame while the application is active; true when the loop should come back at once.
bool onIdle();
void frameTick();
void renderViews(float elapsedMs);
void renderModelerView(float elapsedMs);
// The Modeler view's frame of an edit mode into the back buffer, not yet shown: the background,
// the mode's drawing and its overlay.
void drawModeFrame(CeditMode* mode, int width, int height, float elapsedMs);
void renderTextureView();

// The elapsed time of a frame: t - last as an unsigned 32-bit difference, clamped to 250 ms.
float frameElapsed(uint32_t now, uint32_t last);

// When the next frame is due. Frames follow the screen's refresh rate (60 Hz when it is not
// known): each is due one period after the one before, so that the rate holds whatever a frame
// takes. A frame that begins a whole period or more after it was due starts the count again
// from itself, so that late frames never come in a burst. Motion does not depend on it: the
// edit modes move by the measured elapsed time.
class CframeClock {
public:
    // The period of a refresh rate, in microseconds; 60 Hz for a rate that is not known (0, not
    // a number, or outside 1..1000 Hz).
    static double periodUs(double refreshHz);

    // A frame begins at now (microseconds of a steady clock).
    void frameBegun(int64_t nowUs, double refreshHz);
    // Whole milliseconds to wait from now until the next frame is due (rounded up); 0 when due.
    int waitMs(int64_t nowUs) const;
    double dueUs() const { return dueUs_; }

private:
    double dueUs_ = 0;
    bool started_ = false;
};
