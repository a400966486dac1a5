#include "editor/ChildWindows.h"

#include <algorithm>

#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "scene/SceneModel.h"

CChildFrame* g_modelerWnd = nullptr;
CtexChild* g_textureWnd = nullptr;
CpreviewChild* g_previewWnd = nullptr;
CgraphChild* g_skelWnd = nullptr;

CChildFrame::CChildFrame() : CviewWindow("Modeler", 640, 480) {}

void CChildFrame::onInput(const HookEvent& event) {
    engineWndProc(this, event);
}

void CChildFrame::onClientResized(int width, int height) {
    CviewWindow::onClientResized(std::max(width, kMinimumViewSide),
                                 std::max(height, kMinimumViewSide));
    resizeDisplay();
}

void CChildFrame::onActivation(bool active) {
    CviewWindow::onActivation(active);
    if (!active) {
        g_roomMode.clearTools();
        g_modelerMode.clearTools();
    }
}
