#pragma once

#include <cstdint>

#include "character/SkelWindow.h"
#include "editor/ViewWindow.h"

// The Skel window ("skeleton"): the Qt window around CskelWindow, which does the window's work.
// Its events go straight to it, apart from the wheel, which reaches it through the input hook
// while the window is the active child, wherever the mouse is.
class CgraphChild : public CviewWindow {
public:
    explicit CgraphChild(CinputHook& inputHook);
    ~CgraphChild() override;

    void onInput(const HookEvent& event) override;
    void onClientResized(int width, int height) override;
    void render(float elapsedMs);
    bool movesOnItsOwn() const override { return skel_.movesOnItsOwn(); }

    void requestRedraw();
    int onWheel(int32_t delta);
    void showAnim(int index) { skel_.showAnim(index); }
    void reposeAtTime() { skel_.reposeAtTime(); }
    void leaveAnim() { skel_.leaveAnim(); }

    CskelWindow& skel() { return skel_; }

protected:
    void onActivation(bool active) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CskelWindow skel_;
    CinputHook& inputHook_;
    int buttons_ = 0;
};
