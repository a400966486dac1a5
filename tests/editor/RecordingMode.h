/*
 * Stands in for a real edit mode so that a test can check which calls arrived, in what order and
 * with what values. Calls append a line of text to one shared list, and those for buttons, moves
 * and key presses also keep a copy of their input. The list grows until its user clears it; reset
 * and reserved leave no entry.
 */
#pragma once

#include <string>
#include <vector>

#include "editor/EditMode.h"

// An edit mode that writes down every call it receives, and takes the keys it is told to.
class CrecordingMode : public CeditMode {
public:
    void reset() override {}
    void render(float, const CmodeInput&) override { calls.push_back("render"); }
    // The time step is cut to whole units, so 16.7 is written as "update(16)".
    void update(float dt) override { calls.push_back("update(" + std::to_string(int(dt)) + ")"); }
    void reserved() override {}
    void onLButtonDblClk(const CmodeInput& in) override { log("ldbl", in); }
    void onRButtonDblClk(const CmodeInput& in) override { log("rdbl", in); }
    void onLButtonDown(const CmodeInput& in) override { log("ldown", in); }
    void onLButtonUp(const CmodeInput& in) override { log("lup", in); }
    void onRButtonDown(const CmodeInput& in) override { log("rdown", in); }
    void onRButtonUp(const CmodeInput& in) override { log("rup", in); }
    // The numbers are, in order, the buttons, the position and the delta.
    void onMouseMove(const CmodeInput& in) override {
        calls.push_back("move(" + std::to_string(in.buttons) + "," + std::to_string(in.position.x) +
                        "," + std::to_string(in.position.y) + "," + std::to_string(in.delta.x) +
                        "," + std::to_string(in.delta.y) + ")");
        last = in;
    }
    void onWheel(int notches) override {
        calls.push_back("wheel(" + std::to_string(notches) + ")");
    }
    void drawOverlay(platform::TextContext&, const CmodeInput&) override {
        calls.push_back("overlay");
    }
    // The second argument is left out of the entry.
    int onKeyDown(int key, uint32_t, const CmodeInput& in) override {
        calls.push_back("keydown(" + std::to_string(key) + ")");
        last = in;
        return takesKeys;
    }
    // No input comes with a release, so the stored one stays that of an earlier call.
    int onKeyUp(int key) override {
        calls.push_back("keyup(" + std::to_string(key) + ")");
        return takesKeys;
    }

    std::vector<std::string> calls;
    // The input handed with the last button, move or key-down call.
    CmodeInput last;
    // Returned for key presses and releases alike; 0 reports the key as not taken.
    int takesKeys = 0;

private:
    void log(const char* name, const CmodeInput& in) {
        calls.push_back(std::string(name) + "(" + std::to_string(in.position.x) + "," +
                        std::to_string(in.position.y) + ")");
        last = in;
    }
};
