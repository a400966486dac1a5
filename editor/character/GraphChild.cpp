#include "editor/character/GraphChild.h"

#include <QKeyEvent>

#include "character/SkelInstance.h"
#include "editor/Engine.h"
#include "editor/ViewWidget.h"
#include "platform/KeyCodes.h"
#include "platform/KeyState.h"

CgraphChild::CgraphChild(CinputHook& inputHook)
    : CviewWindow("skeleton", 640, 480), inputHook_(inputHook) {
    g_skelInstance.setWindowLink(&skel_);
    // Ctrl+C and Ctrl+V copy and paste poses here, not through the main frame's shortcuts.
    view()->installEventFilter(this);
}

CgraphChild::~CgraphChild() {
    g_skelInstance.setWindowLink(nullptr);
}

bool CgraphChild::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_C || key->key() == Qt::Key_V)) {
            event->accept();
            return true;
        }
    }
    return CviewWindow::eventFilter(watched, event);
}

void CgraphChild::onInput(const HookEvent& e) {
    switch (e.message) {
        case HookMessage::mouseMove:
            skel_.onMouseMove(e.x, e.y, buttons_, platform::heldKeys());
            break;
        case HookMessage::lButtonDown:
            buttons_ |= CskelWindow::kLeftButton;
            skel_.onLButtonDown(e.x, e.y, platform::heldKeys());
            break;
        case HookMessage::lButtonUp:
            buttons_ &= ~CskelWindow::kLeftButton;
            skel_.onLButtonUp(e.x, e.y, platform::heldKeys());
            break;
        case HookMessage::rButtonDown:
            buttons_ |= CskelWindow::kRightButton;
            skel_.onRButtonDown(e.x, e.y);
            break;
        case HookMessage::rButtonUp:
            buttons_ &= ~CskelWindow::kRightButton;
            skel_.onRButtonUp(e.x, e.y);
            break;
        case HookMessage::rButtonDblClk:
            skel_.onRButtonDblClk(e.x, e.y);
            break;
        case HookMessage::keyDown:
            skel_.onKeyDown(e.value, platform::heldKeys());
            break;
        case HookMessage::mouseWheel:
        case HookMessage::wheelRoll:
            // The input hook hands the wheel to the active Skel window or the edit mode.
            inputHook_.engineWndProc(this, e);
            break;
        default:
            break;
    }
}

void CgraphChild::onClientResized(int width, int height) {
    skel_.onSize(width, height);
    CviewWindow::onClientResized(skel_.viewWidth, skel_.viewHeight);
    fitDisplay();
}

void CgraphChild::onActivation(bool active) {
    CviewWindow::onActivation(active);
    skel_.onActivate(active);
}

void CgraphChild::requestRedraw() {
    setRedraw();
    skel_.requestRedraw();
}

int CgraphChild::onWheel(int32_t delta) {
    // The key-state table rather than the hook's Shift flag: keys typed into this window do not
    // pass through the hook.
    return skel_.onWheel(delta, platform::keyHeld(platform::kKeyShift));
}

void CgraphChild::render(float elapsedMs) {
    // A paint or a redraw asked of the window is the window's own request too.
    if (needsRedraw()) skel_.requestRedraw();
    skel_.display = g_dd;
    skel_.surface = view();
    skel_.render(elapsedMs, isVisible(), platform::heldKeys());
    if (!skel_.needsRedraw()) clearRedraw();
}
