#pragma once

#include <cstdint>

// The mouse and modifier state beside the key-state table: the editor's input hook writes it; the
// edit modes, picking, the mesh tools and the scene commands read it. Besides the hook, only the
// room palette (Shift and Ctrl emulating held keys), the room mode and the scene's rename command
// (which forget the modifiers and the held left button) change it.

struct CmousePoint {
    int16_t x = 0;
    int16_t y = 0;
};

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
