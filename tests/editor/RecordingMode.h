#pragma once

#include <string>
#include <vector>

#include "editor/EditMode.h"

// An edit mode that writes down every call it receives, and takes the keys it is told to.
class CrecordingMode : public CeditMode {
public:
    void reset() override {}
    void render(float) override { calls.push_back("render"); }
    void update(float dt) override { calls.push_back("update(" + std::to_string(int(dt)) + ")"); }
    void reserved() override {}
    void onLButtonDblClk(int x, int y) override { log("ldbl", x, y); }
    void onRButtonDblClk(int x, int y) override { log("rdbl", x, y); }
    void onLButtonDown(int x, int y) override { log("ldown", x, y); }
    void onLButtonUp(int x, int y) override { log("lup", x, y); }
    void onRButtonDown(int x, int y) override { log("rdown", x, y); }
    void onRButtonUp(int x, int y) override { log("rup", x, y); }
    void onMouseMove(int32_t buttons, int x, int y, int dx, int dy) override {
        calls.push_back("move(" + std::to_string(buttons) + "," + std::to_string(x) + "," +
                        std::to_string(y) + "," + std::to_string(dx) + "," + std::to_string(dy) +
                        ")");
    }
    void onWheel(int notches) override {
        calls.push_back("wheel(" + std::to_string(notches) + ")");
    }
    void drawOverlay(platform::TextContext&) override { calls.push_back("overlay"); }
    int onKeyDown(int key, uint32_t) override {
        calls.push_back("keydown(" + std::to_string(key) + ")");
        return takesKeys;
    }
    int onKeyUp(int key) override {
        calls.push_back("keyup(" + std::to_string(key) + ")");
        return takesKeys;
    }

    std::vector<std::string> calls;
    int takesKeys = 0;

private:
    void log(const char* name, int x, int y) {
        calls.push_back(std::string(name) + "(" + std::to_string(x) + "," + std::to_string(y) +
                        ")");
    }
};
