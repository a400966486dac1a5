// The Texture window: the bank page, the scroll bar over the banks, and the editing of the
// Texture window's face's coordinates with the mouse and keys.
#include <QCloseEvent>
#include <QMdiArea>
#include <QScrollBar>

#include <algorithm>

#include "editor/ChildWindows.h"
#include "editor/Engine.h"
#include "editor/ModelerMode.h"
#include "editor/ViewWidget.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "platform/KeyCodes.h"
#include "scene/FaceUvDrawing.h"
#include "scene/ModelerDrawing.h"
#include "scene/SceneModel.h"

namespace {

constexpr int kLastBank = 1023;
constexpr int kSnap = 4;
constexpr Ccolour kPageBackground{0, 0, 0, 64};

// The model whose coordinates the window edits: only in model editing.
CsceneModel* editedModel() {
    return g_curMode == &g_modelerMode ? g_modelerMode.editedModel() : nullptr;
}

CrenderVertex pageCorner(int x, int y, float u, float v) {
    CrenderVertex corner{};
    corner.x = float(x);
    corner.y = float(y);
    corner.setScreen(x, y);
    corner.u = u;
    corner.v = v;
    corner.colour = makeColour(128, 128, 128);
    return corner;
}

CtexChild::Scroll scrollCode(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return CtexChild::Scroll::lineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return CtexChild::Scroll::lineDown;
        case QAbstractSlider::SliderPageStepSub:
            return CtexChild::Scroll::pageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return CtexChild::Scroll::pageDown;
        case QAbstractSlider::SliderToMinimum:
            return CtexChild::Scroll::top;
        case QAbstractSlider::SliderToMaximum:
            return CtexChild::Scroll::bottom;
        default:
            return CtexChild::Scroll::thumbTrack;
    }
}

}  // namespace

CtexChild::CtexChild() : CviewWindow("Texture", 256, 256, true), scrollBar_(verticalBar()) {
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    scrollBar_->setRange(0, kLastBank);
    scrollBar_->setSingleStep(1);
    scrollBar_->setPageStep(1);
    // The window decides every position (the bottom code, for one, leaves it as it is); the bar
    // then shows what setTexture chose.
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        onScroll(scrollCode(action), scrollBar_->sliderPosition());
        scrollBar_->setSliderPosition(currentTexture_);
    });
}

void CtexChild::setTexture(int bank) {
    // A face may hold any 16-bit texture number: only banks are shown.
    if (bank < 0 || bank > kLastBank) return;
    currentTexture_ = bank;
    scrollBar_->setValue(bank);
    setWindowTitle(QString("Texture #%1").arg(bank));
    resetBankCache();
    setRedraw();
    // In model editing the face shown in the window takes the bank.
    if (CsceneModel* model = editedModel()) {
        model->setFaceTexture(bank);
        if (g_modelerWnd) g_modelerWnd->setRedraw();
    }
}

void CtexChild::onScroll(Scroll code, int thumb) {
    int position = currentTexture_;
    switch (code) {
        case Scroll::lineUp:
        case Scroll::pageUp:
            position = std::max(position - 1, 0);
            break;
        case Scroll::lineDown:
        case Scroll::pageDown:
            position = std::min(position + 1, kLastBank);
            break;
        case Scroll::thumbPosition:
        case Scroll::thumbTrack:
            position = thumb;
            setRedraw();
            break;
        case Scroll::top:
            position = 0;
            break;
        case Scroll::bottom:
            break;
    }
    setTexture(position);
}

void CtexChild::onClientResized(int width, int height) {
    CviewWindow::onClientResized(width, height);
    // The back buffer must hold the whole page, as for every view.
    fitDisplay();
}

void CtexChild::markBoth() {
    setRedraw();
    if (g_modelerWnd) g_modelerWnd->setRedraw();
}

void CtexChild::nudgePoint(int dx, int dy) {
    CsceneModel* model = editedModel();
    if (!model) return;
    pickedCorner = model->findUvPoint(lastMouseX, lastMouseY);
    if (pickedCorner >= 0) model->moveUvPoint(pickedCorner, dx, dy);
    markBoth();
}

void CtexChild::onInput(const HookEvent& event) {
    // Positions in texels, truncated toward zero (also left of and above the page while the
    // mouse is held).
    int x = event.x / zoom, y = event.y / zoom;
    CsceneModel* model = editedModel();
    switch (event.message) {
        case HookMessage::lButtonDown:
            markBoth();
            if (model) {
                pickedCorner = model->findUvPoint(x, y);
                dragging = 1;
            }
            break;
        case HookMessage::mouseMove:
            if (g_curMode == &g_modelerMode) markBoth();
            if (model && pickedCorner >= 0 && dragging) {
                if (snapping) {
                    x = x / kSnap * kSnap;
                    y = y / kSnap * kSnap;
                }
                if (ctrlHeld)
                    model->moveUvPolygon(pickedCorner, x, y);
                else
                    model->setUvPoint(pickedCorner, x, y);
            }
            lastMouseX = x;
            lastMouseY = y;
            break;
        case HookMessage::lButtonUp:
            markBoth();
            pickedCorner = -1;
            dragging = 0;
            break;
        case HookMessage::keyDown:
            switch (event.value) {
                case platform::kKeyControl:
                    ctrlHeld = 1;
                    break;
                case platform::kKeyLeft:
                    nudgePoint(-1, 0);
                    break;
                case platform::kKeyRight:
                    nudgePoint(1, 0);
                    break;
                case platform::kKeyUp:
                    nudgePoint(0, -1);
                    break;
                case platform::kKeyDown:
                    nudgePoint(0, 1);
                    break;
                case platform::keyForLetter('f'):
                    if (!model) break;
                    model->rotateUvsBack(model->findUvPoint(lastMouseX, lastMouseY));
                    markBoth();
                    break;
                case platform::keyForLetter('g'):
                    if (!model) break;
                    model->copyPreviousFaceUvs();
                    markBoth();
                    break;
                case platform::keyForLetter('r'):
                    if (!model) break;
                    model->rotateUvs();
                    markBoth();
                    break;
                case platform::keyForLetter('u'):
                    showOtherFaces = !showOtherFaces;
                    setRedraw();
                    break;
                case platform::keyForLetter('z'):
                    snapping = !snapping;
                    break;
                default:
                    break;
            }
            break;
        case HookMessage::keyUp:
            if (event.value == platform::kKeyControl) ctrlHeld = 0;
            break;
        default:
            break;
    }
}

void CtexChild::onActivation(bool active) {
    CviewWindow::onActivation(active);
    if (!active) ctrlHeld = 0;
}

void CtexChild::closeEvent(QCloseEvent* event) {
    CviewWindow::closeEvent(event);
    // The close box also ends the face display; hiding from the menu does not.
    if (CsceneModel* model = editedModel()) {
        model->previousTextureWindowFace = model->textureWindowFace;
        model->textureWindowFace = -1;
    }
    if (g_curMode == &g_modelerMode && g_modelerWnd) {
        g_modelerWnd->setRedraw();
        if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(g_modelerWnd);
    }
}

void CtexChild::measureNonClient() {
    const QMargins frame = contentsMargins();
    nonClientWidth_ = frame.left() + frame.right() + scrollBar_->sizeHint().width();
    nonClientHeight_ = frame.top() + frame.bottom();
}

QSize CtexChild::trackingSize() const {
    return {zoom * 256 + nonClientWidth_, zoom * 256 + nonClientHeight_};
}

void CtexChild::mousePressEvent(QMouseEvent* event) {
    // A press on the frame (the client takes its own) may start sizing: from then on the mouse
    // can only give the window the whole page. Start-up alone gives it the smaller client. A
    // press on the bar of the minimised window (its restore) is no sizing.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        sizedByMouse_ = true;
        holdTrackingSize();
    }
    CviewWindow::mousePressEvent(event);
}

void CtexChild::changeEvent(QEvent* event) {
    CviewWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    holdTrackingSize();
    // Back from the bar or from filling the area, the page is drawn at the size it now has.
    setRedraw();
}

void CtexChild::holdTrackingSize() {
    if (sizedByMouse_ && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        setMinimumSize(trackingSize());
        setMaximumSize(trackingSize());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void CtexChild::render() {
    if (!isVisible() || !needsRedraw() || !g_pipeline || !g_dd) return;
    Cpipeline3d& pipe = *g_pipeline;
    CnormalDrawingScope normal(pipe.faceQueue());
    const int width = clientWidth(), height = clientHeight();
    pipe.setViewport(0, 0, width, height);
    pipe.fillRect(0, 0, width, height, kPageBackground);
    pipe.beginFrame(1);
    // The page: the bank stretched over zoom x 256 pixels in two triangles.
    const int last = zoom * 256 - 1;
    const Ccolour grey = makeColour(128, 128, 128);
    CfaceQueue& queue = pipe.faceQueue();
    queue.drawTexturedTriangle(kFaceTextured, pageCorner(0, 0, 0, 0), pageCorner(last, 0, 255, 0),
                               pageCorner(last, last, 255, 255), currentTexture_, grey);
    queue.drawTexturedTriangle(kFaceTextured, pageCorner(0, 0, 0, 0),
                               pageCorner(last, last, 255, 255), pageCorner(0, last, 0, 255),
                               currentTexture_, grey);
    if (const CsceneModel* model = editedModel()) {
        // The renderer may still be filling the page: the polygons go over it.
        closeDrawingGroup();
        const CfaceUvDrawing drawing(*model, currentTexture_);
        if (showOtherFaces) drawing.drawOtherFacesUv(zoom);
        drawing.drawPreviousFaceUv(zoom);
        drawing.drawFaceUv(zoom);
    }
    pipe.endFrame();
    g_dd->showInWindow(0, 0, view());
    clearRedraw();
}
