#pragma once

#include <cstdint>

#include "foundation/MousePoint.h"

// The editor's record of the mouse and the modifiers: the input hook writes it and the edit modes
// read it, handing what they act on to picking and the mesh tools as values. Besides the hook, only
// the room palette (Shift and Ctrl emulating held keys) and the room mode (which forgets the
// modifiers and the held left button, for itself and for the scene's rename dialog) change it.

// Mouse button bits of g_mouseButtons.
enum : int32_t {
    kMouseRight = 1,
    kMouseLeft = 2,
};

extern int32_t g_shiftHeld;
extern int32_t g_ctrlHeld;
extern int16_t g_mouseX;
extern int16_t g_mouseY;
extern CmousePoint g_mousePrev;   // position before the last mouse event
extern CmousePoint g_mouseDelta;  // movement of the last mouse event
extern int32_t g_mouseButtons;
extern int32_t g_leftButtonDown;

// The recorded position as one value, as picking and the mesh tools take it.
inline CmousePoint mousePosition() {
    return {g_mouseX, g_mouseY};
}
