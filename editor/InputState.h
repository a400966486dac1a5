#pragma once

#include <cstdint>

#include "editor/ModeInput.h"
#include "foundation/MousePoint.h"

// The editor's record of the mouse and the modifiers: the input hook writes it and hands the edit
// modes what they act on as a value (CmodeInput), as the frame loop does each frame. Besides the
// hook, only the room palette (Shift and Ctrl emulating held keys) writes it directly; the room
// mode forgets the modifiers and the held left button through CinputRecord.

// g_mouseButtons holds kMouseRight and kMouseLeft (editor/ModeInput.h).

extern int32_t g_shiftHeld;
extern int32_t g_ctrlHeld;
extern int16_t g_mouseX;
extern int16_t g_mouseY;
extern CmousePoint g_mousePrev;   // position before the last mouse event
extern CmousePoint g_mouseDelta;  // movement of the last mouse event
extern int32_t g_mouseButtons;
extern int32_t g_leftButtonDown;

// The record as one value, as the edit modes take it.
CmodeInput recordedInput();
