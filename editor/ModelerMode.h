#pragma once

#include "editor/EditMode.h"

// The modeler mode: edits one model vertex by vertex and face by face. Model editing is not built
// yet: the view says so, and a right double click returns to the room mode, as it always will.
class CmodelerMode : public CeditMode {
public:
    CmodelerMode() { reset(); }

    void reset() override {}
    void render(float) override {}
    void update(float) override {}
    void reserved() override {}
    void onLButtonDblClk(int, int) override {}
    void onRButtonDblClk(int, int) override;
    void onLButtonDown(int, int) override {}
    void onLButtonUp(int, int) override {}
    void onRButtonDown(int, int) override {}
    void onRButtonUp(int, int) override {}
    void onMouseMove(int32_t, int, int, int, int) override {}
    void drawOverlay(platform::TextContext& dc) override;

    void clearTools() {}
};

extern CmodelerMode g_modelerMode;
