#pragma once

#include "editor/EditMode.h"

class CsceneObject;

// The room mode: places instances and lights and drags out block ranges on the work plane.
class CroomMode : public CeditMode {
public:
    CroomMode() { reset(); }

    void reset() override {}
    void render(float) override {}
    void update(float) override {}
    void reserved() override {}
    void onLButtonDblClk(int, int) override {}
    void onRButtonDblClk(int, int) override {}
    void onLButtonDown(int, int) override {}
    void onLButtonUp(int, int) override {}
    void onRButtonDown(int, int) override {}
    void onRButtonUp(int, int) override {}
    void onMouseMove(int32_t, int, int, int, int) override {}
    void drawOverlay(platform::TextContext&) override {}

    // Drops the held and palette-chosen tools (also the emulated Shift and Ctrl).
    void clearTools();
    // An object is about to be freed: forget every pointer into it.
    void objectDeleted(const CsceneObject&) {}
};

extern CroomMode g_roomMode;
