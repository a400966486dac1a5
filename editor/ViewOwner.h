#pragma once

#include "editor/InputHook.h"

// What a view's client area tells the window it belongs to: its events, in client coordinates,
// its new size, that a frame wants painting, and that the mouse came over it.
class CviewOwner {
public:
    virtual void setRedraw() = 0;
    virtual void onInput(const HookEvent& event) = 0;
    virtual void onClientResized(int width, int height) = 0;
    virtual void activateByMouse() = 0;

protected:
    ~CviewOwner() = default;
};
