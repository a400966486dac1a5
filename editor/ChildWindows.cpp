#include "editor/ChildWindows.h"

#include <QScrollBar>

#include <algorithm>

#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "scene/SceneModel.h"

CChildFrame* g_modelerWnd = nullptr;
CtexChild* g_textureWnd = nullptr;
CpreviewChild* g_previewWnd = nullptr;
CgraphChild* g_skelWnd = nullptr;

namespace {

// Modeler, Preview and Skel keep a client size of at least 256 on each side for their drawing.
constexpr int kMinimumViewSide = 256;

}  // namespace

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

CtexChild::CtexChild() : CviewWindow("Texture", 256, 256, true), scrollBar_(verticalBar()) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    scrollBar_->setRange(0, 1023);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(1);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int position) {
        if (position != currentTexture_) setTexture(position);
    });
}

void CtexChild::setTexture(int bank) {
    currentTexture_ = bank;
    scrollBar_->setValue(bank);
    setWindowTitle(QString("Texture #%1").arg(bank));
    resetBankCache();
    setRedraw();
    // In model editing the face shown in the window takes the bank.
    if (g_curMode != &g_modelerMode) return;
    if (CsceneModel* model = g_modelerMode.editedModel()) {
        model->setFaceTexture(bank);
        if (g_modelerWnd) g_modelerWnd->setRedraw();
    }
}

CpreviewChild::CpreviewChild() : CviewWindow("Preview", 640, 480) {
    camera.reset();
    camera.type = Ccamera::USER;
    camera.pan = Cvector3(0, 512.0f, -3540.0f);
    camera.position = Cvector3(0, 0, -3540.0f);
}

void CpreviewChild::onClientResized(int width, int height) {
    CviewWindow::onClientResized(std::max(width, kMinimumViewSide),
                                 std::max(height, kMinimumViewSide));
    resizeDisplay();
}

void CpreviewChild::render(float) {}
