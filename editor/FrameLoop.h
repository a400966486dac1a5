#pragma once

#include <cstdint>

#include "editor/ModeInput.h"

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
// the mode's drawing and its overlay, both for the input of this frame.
void drawModeFrame(CeditMode* mode, int width, int height, float elapsedMs,
                   const CmodeInput& input);
void renderTextureView();

// Whether something on screen moves by itself this moment: a key or a mouse button held (a walk,
// a played animation, a drag, a scrub) or a view that changes every frame without input.
bool viewsMoving();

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

// Whether the editor is at rest: nothing has come in from the user for a moment and nothing
// moves. At rest only blinking changes the views, so frames come at each blink phase instead of
// at the screen's rate; a view that changes for another reason (a voice command, a finished
// lighting run) shows it at the next phase at the latest.
class CrestWatch {
public:
    // Frames keep the screen's rate this long after the last input: the pictures that follow a
    // click, a key or a wheel notch.
    static constexpr int64_t kSettleUs = 1000000;
    // A blink phase at rest: the current light and the cursor cube blink twice a second, as a
    // text cursor does, and a frame of the OpenGL renderer in software costs little beside it.
    static constexpr int kBlinkPhaseMs = 250;

    void inputArrived(int64_t nowUs) { lastInputUs_ = nowUs; }
    bool atRest(int64_t nowUs, bool moving) const {
        return !moving && nowUs - lastInputUs_ >= kSettleUs;
    }

private:
    int64_t lastInputUs_ = 0;
};

// How long the loop waits before the next frame: the clock's wait while something moves or
// input came in lately, a blink phase at rest.
int nextFrameWaitMs(const CframeClock& clock, const CrestWatch& rest, int64_t nowUs, bool moving);
