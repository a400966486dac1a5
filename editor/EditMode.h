#pragma once

#include <cstdint>

#include "editor/ModeInput.h"

namespace platform {
class TextContext;
}

// The interface of the Modeler window's two edit modes. The mouse and the modifiers an operation
// acts on come with it as a value: the input hook builds it at each event, the frame loop at each
// frame. Key results are non-zero when the mode took the key.
class CeditMode {
public:
    virtual void reset() = 0;
    virtual void render(float elapsedMs, const CmodeInput& input) = 0;
    virtual void update(float elapsedMs) = 0;
    virtual void reserved() = 0;
    virtual void onLButtonDblClk(const CmodeInput& input) = 0;
    virtual void onRButtonDblClk(const CmodeInput& input) = 0;
    virtual void onLButtonDown(const CmodeInput& input) = 0;
    virtual void onLButtonUp(const CmodeInput& input) = 0;
    virtual void onRButtonDown(const CmodeInput& input) = 0;
    virtual void onRButtonUp(const CmodeInput& input) = 0;
    virtual void onMouseMove(const CmodeInput& input) = 0;
    virtual void onWheel(int /*notches*/) {}
    // Overlay text written over the back buffer after the frame is drawn.
    virtual void drawOverlay(platform::TextContext& dc, const CmodeInput& input) = 0;
    virtual int onKeyDown(int /*key*/, uint32_t /*keyData*/, const CmodeInput& /*input*/) {
        return 0;
    }
    virtual int onKeyUp(int /*key*/) { return 0; }

protected:
    // The modes are static objects that live for the whole run; nobody deletes one through here.
    ~CeditMode() = default;
};

// The current edit mode: null until the engine starts, then the room or the modeler mode.
// It is changed by plain assignment, with no call to either mode.
extern CeditMode* g_curMode;
