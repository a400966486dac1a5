/*
 * Turns window events into changes of the shared input state, then calls the current edit mode
 * with a snapshot of that state. engineWndProc is the entry point: positions pass through
 * storePosition, and keys go on to engineKeyDown and engineKeyUp, which offer them to the mode
 * first. Mode and host may both be null; their calls are then skipped. ChookInputRecord lets a
 * mode reset parts of the state.
 */
#include "editor/InputHook.h"

#include "editor/DrawingMasks.h"
#include "editor/EditMode.h"
#include "editor/InputState.h"
#include "platform/KeyCodes.h"

CeditMode* g_curMode = nullptr;
int32_t g_appActive = 0;
int32_t g_fullScreen = 0;

namespace {

// Needs storePosition to have run first, since it subtracts the position that call saved: from
// (100, 50) to (103, 48) gives (3, -2). Button presses store a position without calling this, so
// the delta stays that of the last move.
void storeDelta() {
    g_mouseDelta = {static_cast<int16_t>(g_mouseX - g_mousePrev.x),
                    static_cast<int16_t>(g_mouseY - g_mousePrev.y)};
}

}  // namespace

void CinputHook::storePosition(int x, int y, bool convert) {
    g_mousePrev = {g_mouseX, g_mouseY};
    // In full screen, client (10, 20) with the origin at (300, 200) is stored as (310, 220);
    // without a host the client values are kept.
    if (convert && g_fullScreen && host_) {
        int originX = 0, originY = 0;
        host_->modelerClientOrigin(originX, originY);
        x += originX;
        y += originY;
    }
    g_mouseX = static_cast<int16_t>(x);
    g_mouseY = static_cast<int16_t>(y);
}

void CinputHook::wheel(int32_t delta) {
    if (host_ && host_->skelWindowActive()) {
        host_->skelWheel(delta);
        return;
    }
    // Whole notches, truncated toward zero: 240 gives 2, -120 gives -1, and 60 gives 0, which the
    // mode still receives.
    if (g_curMode) g_curMode->onWheel(delta / 120);
}

void ChookInputRecord::clearModifiers() {
    g_shiftHeld = 0;
    g_ctrlHeld = 0;
}

void ChookInputRecord::clearShift() {
    g_shiftHeld = 0;
}

void ChookInputRecord::releaseLeftButton() {
    g_mouseButtons &= ~kMouseLeft;
    g_leftButtonDown = 0;
}

int CinputHook::engineWndProc(void* window, const HookEvent& e) {
    switch (e.message) {
        case HookMessage::destroy:
            if (host_) host_->postQuit();
            break;
        case HookMessage::activateApp:
            g_appActive = e.value;
            break;
        case HookMessage::setCursor:
            if (host_) host_->activateModeler();
            break;
        case HookMessage::ncMouseMove:
            storePosition(e.x, e.y, false);
            storeDelta();
            break;
        case HookMessage::mouseMove:
            storePosition(e.x, e.y, true);
            storeDelta();
            if (g_curMode) g_curMode->onMouseMove(recordedInput());
            break;
        case HookMessage::lButtonDown:
            g_leftButtonDown = 1;
            storePosition(e.x, e.y, true);
            g_mouseButtons |= kMouseLeft;
            if (host_) host_->captureMouse(window);
            if (g_curMode) g_curMode->onLButtonDown(recordedInput());
            break;
        case HookMessage::lButtonUp:
            // Cleared before the mode is called, so its input already shows the button up; the
            // position is the one last stored.
            g_mouseButtons &= ~kMouseLeft;
            g_leftButtonDown = 0;
            if (g_curMode) g_curMode->onLButtonUp(recordedInput());
            if (host_) host_->releaseMouse();
            break;
        case HookMessage::lButtonDblClk:
            storePosition(e.x, e.y, true);
            if (g_curMode) g_curMode->onLButtonDblClk(recordedInput());
            break;
        case HookMessage::rButtonDown:
            // A right press ends the left button's held flag, but leaves kMouseLeft set in
            // g_mouseButtons.
            g_leftButtonDown = 0;
            storePosition(e.x, e.y, true);
            g_mouseButtons |= kMouseRight;
            if (g_curMode) g_curMode->onRButtonDown(recordedInput());
            if (host_) host_->captureMouse(window);
            break;
        case HookMessage::rButtonUp:
            g_mouseButtons &= ~kMouseRight;
            if (g_curMode) g_curMode->onRButtonUp(recordedInput());
            if (host_) host_->releaseMouse();
            break;
        case HookMessage::rButtonDblClk:
            storePosition(e.x, e.y, true);
            if (g_curMode) g_curMode->onRButtonDblClk(recordedInput());
            break;
        case HookMessage::mouseWheel:
        case HookMessage::wheelRoll:
            wheel(e.value);
            break;
        case HookMessage::keyDown:
            engineKeyDown(window, e.value, e.keyData);
            break;
        case HookMessage::keyUp:
            engineKeyUp(window, e.value);
            break;
        case HookMessage::sysKeyDown:
            if (e.value == platform::kKeyReturn) g_fullScreen = 1 - g_fullScreen;
            break;
        case HookMessage::command:
            return host_ ? host_->voiceCommand(e.value, e.param) : 1;
    }
    return 1;
}

void engineKeyDown(void*, int key, uint32_t keyData) {
    // The mode sees the key before the modifiers change: on Shift's own press its input still has
    // shift false. When it returns true nothing below runs, so g_shiftHeld is not set either.
    if (g_curMode && g_curMode->onKeyDown(key, keyData, recordedInput())) return;
    switch (key) {
        case platform::kKeyShift:
            g_shiftHeld = 1;
            break;
        case platform::kKeyControl:
            g_ctrlHeld = 1;
            break;
        case platform::kKeyEscape:
            toggleDrawingMasks(g_shiftHeld != 0);
            break;
        default:
            break;
    }
}

void engineKeyUp(void*, int key) {
    if (g_curMode && g_curMode->onKeyUp(key)) return;
    if (key == platform::kKeyShift) g_shiftHeld = 0;
    if (key == platform::kKeyControl) g_ctrlHeld = 0;
}
