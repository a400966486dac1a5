#pragma once

#include <cstdint>

namespace platform {
class TextContext;
}

// The interface of the Modeler window's two edit modes. Coordinates are the mouse position as the
// input hook stores it; key results are non-zero when the mode took the key.
class CeditMode {
public:
    virtual void reset() = 0;
    virtual void render(float elapsedMs) = 0;
    virtual void update(float elapsedMs) = 0;
    virtual void reserved() = 0;
    virtual void onLButtonDblClk(int x, int y) = 0;
    virtual void onRButtonDblClk(int x, int y) = 0;
    virtual void onLButtonDown(int x, int y) = 0;
    virtual void onLButtonUp(int x, int y) = 0;
    virtual void onRButtonDown(int x, int y) = 0;
    virtual void onRButtonUp(int x, int y) = 0;
    virtual void onMouseMove(int32_t buttons, int x, int y, int dx, int dy) = 0;
    virtual void onWheel(int /*notches*/) {}
    // Overlay text written over the back buffer after the frame is drawn.
    virtual void drawOverlay(platform::TextContext& dc) = 0;
    virtual int onKeyDown(int /*key*/, uint32_t /*keyData*/) { return 0; }
    virtual int onKeyUp(int /*key*/) { return 0; }

protected:
    // The modes are static objects that live for the whole run; nobody deletes one through here.
    ~CeditMode() = default;
};

// The current edit mode: null until the engine starts, then the room or the modeler mode.
// It is changed by plain assignment, with no call to either mode.
extern CeditMode* g_curMode;
