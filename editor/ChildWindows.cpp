/*
 * Ties the four child windows, reached through global pointers that may be null, to the display
 * that serves them. childViews reports the Modeler's view and the largest client size among the
 * windows present. The Modeler frame hands its input to the hook, keeps a minimum size and clears
 * the tools of both edit modes when it loses activation.
 */
#include "editor/ChildWindows.h"

#include <algorithm>

#include "editor/DisplayViews.h"
#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "editor/ViewWidget.h"
#include "scene/SceneModel.h"

CChildFrame* g_modelerWnd = nullptr;
CtexChild* g_textureWnd = nullptr;
CpreviewChild* g_previewWnd = nullptr;
CgraphChild* g_skelWnd = nullptr;

namespace {

class CchildViews final : public CdisplayViews {
public:
    platform::ViewSurface* modelerView() const override {
        return g_modelerWnd ? g_modelerWnd->view() : nullptr;
    }
    void largestClientSize(int& width, int& height) const override {
        width = height = 0;
        // Width and height are taken separately: 640 x 300 and 400 x 500 give 640 x 500. Without
        // windows both stay 0.
        for (const CviewWindow* window :
             {static_cast<CviewWindow*>(g_modelerWnd), static_cast<CviewWindow*>(g_previewWnd),
              static_cast<CviewWindow*>(g_textureWnd), static_cast<CviewWindow*>(g_skelWnd)}) {
            if (!window) continue;
            width = std::max(width, window->clientWidth());
            height = std::max(height, window->clientHeight());
        }
    }
};

}  // namespace

const CdisplayViews& childViews() {
    static const CchildViews views;
    return views;
}

CChildFrame::CChildFrame(CinputHook& inputHook)
    : CviewWindow("Modeler", 640, 480), inputHook_(inputHook) {}

void CChildFrame::onInput(const HookEvent& event) {
    inputHook_.engineWndProc(this, event);
}

void CChildFrame::onClientResized(int width, int height) {
    // A client area of 100 x 300 is passed on as 256 x 300.
    CviewWindow::onClientResized(std::max(width, kMinimumViewSide),
                                 std::max(height, kMinimumViewSide));
    fitDisplay();
}

void CChildFrame::onActivation(bool active) {
    CviewWindow::onActivation(active);
    if (!active) {
        g_roomMode.clearTools();
        g_modelerMode.clearTools();
    }
}
