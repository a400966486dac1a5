#pragma once

#include <cstdint>

#include "foundation/MousePoint.h"

// Mouse button bits of CmodeInput::buttons, as the input hook records them.
enum : int32_t {
    kMouseRight = 1,
    kMouseLeft = 2,
};

// The input an edit mode acts on: the mouse and the modifiers as the input hook recorded them at
// one event, or as the frame loop found them at one frame. The mode reads only this value.
struct CmodeInput {
    CmousePoint position;
    CmousePoint previous;  // position before the last mouse event
    CmousePoint delta;     // movement of the last mouse event
    int32_t buttons = 0;   // kMouseRight, kMouseLeft
    bool shift = false;
    bool ctrl = false;
    bool leftButtonDown = false;
};
