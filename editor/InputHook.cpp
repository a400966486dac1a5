#include "editor/InputHook.h"

#include "editor/DrawingMasks.h"
#include "editor/EditMode.h"
#include "editor/InputState.h"
#include "platform/KeyCodes.h"

CeditMode* g_curMode = nullptr;
int32_t g_appActive = 0;
int32_t g_fullScreen = 0;

namespace {

CinputHost* g_host = nullptr;

// Moves the stored position to (x, y), converted to screen coordinates in full screen.
void storePosition(int x, int y, bool convert) {
    g_mousePrev = {g_mouseX, g_mouseY};
    if (convert && g_fullScreen && g_host) {
        int originX = 0, originY = 0;
        g_host->modelerClientOrigin(originX, originY);
        x += originX;
        y += originY;
    }
    g_mouseX = static_cast<int16_t>(x);
    g_mouseY = static_cast<int16_t>(y);
}

void storeDelta() {
    g_mouseDelta = {static_cast<int16_t>(g_mouseX - g_mousePrev.x),
                    static_cast<int16_t>(g_mouseY - g_mousePrev.y)};
}

void wheel(int32_t delta) {
    if (g_host && g_host->skelWindowActive()) {
        g_host->skelWheel(delta);
        return;
    }
    if (g_curMode) g_curMode->onWheel(delta / 120);
}

}  // namespace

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

void setInputHost(CinputHost* host) {
    g_host = host;
}

int engineWndProc(void* window, const HookEvent& e) {
    switch (e.message) {
        case HookMessage::destroy:
            if (g_host) g_host->postQuit();
            break;
        case HookMessage::activateApp:
            g_appActive = e.value;
            break;
        case HookMessage::setCursor:
            if (g_host) g_host->activateModeler();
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
            if (g_host) g_host->captureMouse(window);
            if (g_curMode) g_curMode->onLButtonDown(recordedInput());
            break;
        case HookMessage::lButtonUp:
            g_mouseButtons &= ~kMouseLeft;
            g_leftButtonDown = 0;
            if (g_curMode) g_curMode->onLButtonUp(recordedInput());
            if (g_host) g_host->releaseMouse();
            break;
        case HookMessage::lButtonDblClk:
            storePosition(e.x, e.y, true);
            if (g_curMode) g_curMode->onLButtonDblClk(recordedInput());
            break;
        case HookMessage::rButtonDown:
            g_leftButtonDown = 0;
            storePosition(e.x, e.y, true);
            g_mouseButtons |= kMouseRight;
            if (g_curMode) g_curMode->onRButtonDown(recordedInput());
            if (g_host) g_host->captureMouse(window);
            break;
        case HookMessage::rButtonUp:
            g_mouseButtons &= ~kMouseRight;
            if (g_curMode) g_curMode->onRButtonUp(recordedInput());
            if (g_host) g_host->releaseMouse();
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
            return g_host ? g_host->voiceCommand(e.value, e.param) : 1;
    }
    return 1;
}

void engineKeyDown(void*, int key, uint32_t keyData) {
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
