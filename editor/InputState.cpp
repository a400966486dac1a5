/*
 * Holds the shared mouse and modifier state and copies it into one value, so that later events do
 * not alter an input already handed out.
 */
#include "editor/InputState.h"

int32_t g_shiftHeld = 0;
int32_t g_ctrlHeld = 0;
int16_t g_mouseX = 0;
int16_t g_mouseY = 0;
CmousePoint g_mousePrev;
CmousePoint g_mouseDelta;
int32_t g_mouseButtons = 0;
int32_t g_leftButtonDown = 0;

CmodeInput recordedInput() {
    CmodeInput input;
    input.position = {g_mouseX, g_mouseY};
    input.previous = g_mousePrev;
    input.delta = g_mouseDelta;
    input.buttons = g_mouseButtons;
    input.shift = g_shiftHeld != 0;
    input.ctrl = g_ctrlHeld != 0;
    input.leftButtonDown = g_leftButtonDown != 0;
    return input;
}
