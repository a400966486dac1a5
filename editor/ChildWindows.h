#pragma once

#include "character/ui/GraphChild.h"
#include "editor/ViewWindow.h"
#include "engine/Camera.h"

class QScrollBar;

// The Modeler window: the current edit mode draws and edits the scene in it. Every input event
// passes through the input hook.
class CChildFrame : public CviewWindow {
public:
    CChildFrame();
    void onInput(const HookEvent& event) override;
    void onClientResized(int width, int height) override;

protected:
    void onActivation(bool active) override;
};

// The Texture window: one texture bank as a 256 x 256 page, with a scroll bar over the banks.
class CtexChild : public CviewWindow {
public:
    CtexChild();
    void setTexture(int bank);
    int currentTexture() const { return currentTexture_; }
    void onClientResized(int width, int height) override {
        CviewWindow::onClientResized(width, height);
    }

    static constexpr int kZoom = 2;

private:
    QScrollBar* scrollBar_;
    int currentTexture_ = 0;
};

// The Preview window: a walk through the lit room, with its own camera.
class CpreviewChild : public CviewWindow {
public:
    CpreviewChild();
    void onClientResized(int width, int height) override;
    void render(float elapsedMs);

    Ccamera camera;
};

extern CChildFrame* g_modelerWnd;
extern CtexChild* g_textureWnd;
extern CpreviewChild* g_previewWnd;
extern CgraphChild* g_skelWnd;
