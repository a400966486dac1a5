/*
 * Runs the editor's frames and works out how long to wait between them. A frame measures the
 * elapsed time, updates the current edit mode, then draws the views, the Modeler's through the
 * shared pipeline and back buffer. The waiting times come from CframeClock while something moves
 * and from the blink phase at rest. Times in microseconds are passed in by the caller, while the
 * frame itself reads the platform's millisecond clock.
 */
#include "editor/FrameLoop.h"

#include <cmath>

#include "editor/ChildWindows.h"
#include "editor/EditMode.h"
#include "editor/Engine.h"
#include "editor/InputHook.h"
#include "editor/InputState.h"
#include "editor/ViewWidget.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "platform/Clock.h"
#include "platform/KeyState.h"

uint32_t g_frameTime = 0;

namespace {

// The Modeler view's clear colour: mid grey.
constexpr Ccolour kModelerBackground{128, 128, 128, 64};
constexpr float kLongestFrameMs = 250.0f;

bool shouldDraw(const CviewWindow* window, bool whenActive) {
    // The active window is redrawn every frame if asked for; otherwise a window must have been
    // marked for redraw. A hidden one is skipped and keeps its mark.
    return window && window->isVisible() &&
           (window->needsRedraw() || (whenActive && window->isActiveChild()));
}

}  // namespace

float frameElapsed(uint32_t now, uint32_t last) {
    // The unsigned subtraction survives the wrap of the 32-bit clock: now 5 and last 4294967290
    // give 11 ms.
    const float elapsed = float(now - last);
    return elapsed > kLongestFrameMs ? kLongestFrameMs : elapsed;
}

double CframeClock::periodUs(double refreshHz) {
    constexpr double kUnknownRate = 60.0;
    const bool known = refreshHz >= 1.0 && refreshHz <= 1000.0;  // false for NaN too
    return 1e6 / (known ? refreshHz : kUnknownRate);
}

void CframeClock::frameBegun(int64_t nowUs, double refreshHz) {
    const double period = periodUs(refreshHz);
    const double now = double(nowUs);
    // At 60 Hz the period is about 16667 us. A frame due at 100000 that begins at 105000 puts the
    // next at 116667, keeping the rhythm; one that begins at 120000 is over a period late and puts
    // it at 136667.
    if (!started_ || now - dueUs_ >= period) dueUs_ = now;
    dueUs_ += period;
    started_ = true;
}

int CframeClock::waitMs(int64_t nowUs) const {
    // Rounded up, since rounding down would end the wait before the frame is due: 300 us left
    // gives 1 ms.
    const double wait = std::ceil((dueUs_ - double(nowUs)) / 1000.0);
    return wait > 0 ? int(wait) : 0;
}

int nextFrameWaitMs(const CframeClock& clock, const CrestWatch& rest, int64_t nowUs, bool moving) {
    return rest.atRest(nowUs, moving) ? CrestWatch::kBlinkPhaseMs : clock.waitMs(nowUs);
}

bool viewsMoving() {
    // A held key walks the Preview, plays an animation or holds a tool, and with the window
    // system's auto-repeat off no event comes while it is held. A mouse button held still keeps a
    // scrub or a drag moving.
    if (platform::heldKeys().any() || g_mouseButtons != 0) return true;
    const CviewWindow* views[] = {g_modelerWnd, g_textureWnd, g_previewWnd, g_skelWnd};
    for (const CviewWindow* view : views)
        if (view && view->isVisible() && view->movesOnItsOwn()) return true;
    return false;
}

bool onIdle() {
    // g_frameTime stands still while no frames run; the long gap on return is cut to 250 ms by
    // frameElapsed.
    if (!g_appActive) return false;
    frameTick();
    return true;
}

void frameTick() {
    const uint32_t now = platform::timeMs();
    const float dt = frameElapsed(now, g_frameTime);
    g_frameTime = now;
    if (g_curMode) g_curMode->update(dt);
    renderViews(dt);
}

void renderViews(float elapsedMs) {
    renderModelerView(elapsedMs);
    renderTextureView();
    if (g_previewWnd) g_previewWnd->render(elapsedMs);
    if (g_skelWnd) g_skelWnd->render(elapsedMs);
}

void renderModelerView(float elapsedMs) {
    if (!shouldDraw(g_modelerWnd, true) || !g_pipeline || !g_dd) return;
    drawModeFrame(g_curMode, g_modelerWnd->clientWidth(), g_modelerWnd->clientHeight(), elapsedMs,
                  recordedInput());
    g_dd->showInWindow(0, 0, g_modelerWnd->view());
    // Cleared only once the picture is shown. The early return above keeps the mark, so the view
    // is drawn as soon as the engine is there.
    g_modelerWnd->clearRedraw();
}

// g_pipeline and g_dd must exist, as they are used here without a test; mode may be null and then
// leaves the plain background.
void drawModeFrame(CeditMode* mode, int width, int height, float elapsedMs,
                   const CmodeInput& input) {
    g_pipeline->setViewport(0, 0, width, height);
    g_pipeline->setFocal(float(width), float(width));
    // The fill covers the whole back buffer, which can be larger than this view because other
    // views share it.
    g_pipeline->fillRect(0, 0, g_dd->width(), g_dd->height(), kModelerBackground);
    g_pipeline->beginFrame(1);
    if (mode) mode->render(elapsedMs, input);
    // Faces the mode has queued are drawn here, so this must come after its render and before the
    // frame ends.
    g_pipeline->faceQueue().flush();
    g_pipeline->endFrame();
    // The overlay goes on top of the finished 3D picture. Without a context it is left out, and
    // releaseDC is called only for a context that was obtained.
    if (platform::TextContext* dc = g_dd->getDC()) {
        if (mode) mode->drawOverlay(*dc, input);
        g_dd->releaseDC();
    }
}

void renderTextureView() {
    if (g_textureWnd) g_textureWnd->render();
}
