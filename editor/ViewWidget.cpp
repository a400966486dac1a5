#include "editor/ViewWidget.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "editor/ViewOwner.h"
#include "platform/KeyCodes.h"
#include "platform/qt/KeyStateFilter.h"

namespace {

// The key data of a key event: repeat count 1, and bit 30 set when the key was already down.
uint32_t keyDataOf(const QKeyEvent* event) {
    return 1u | (event->isAutoRepeat() ? 1u << 30 : 0u);
}

HookEvent mouseEvent(HookMessage message, const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    uint32_t held = 0;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton) held |= HookEvent::heldLeft;
    if (buttons & Qt::RightButton) held |= HookEvent::heldRight;
    if (buttons & Qt::MiddleButton) held |= HookEvent::heldMiddle;
    if (event->modifiers() & Qt::ShiftModifier) held |= HookEvent::heldShift;
    if (event->modifiers() & Qt::ControlModifier) held |= HookEvent::heldControl;
    return {message, p.x(), p.y(), 0, held};
}

}  // namespace

CviewWidget::CviewWidget(CviewOwner* owner) : owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CviewWidget::present(const uint16_t* pixels, int pitchBytes, int width, int height, int x,
                          int y) {
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB16);
        image_.fill(Qt::black);
    }
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, image_.width()),
              bottom = std::min(y + height, image_.height());
    if (right <= left || bottom <= top) return;
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    for (int row = top; row < bottom; ++row) {
        const uint8_t* from = source + size_t(row - y) * size_t(pitchBytes) + size_t(left - x) * 2;
        std::memcpy(image_.scanLine(row) + size_t(left) * 2, from, size_t(right - left) * 2);
    }
    framePainted_ = false;
    update();
}

void CviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (image_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(0, 0, image_);
    // An expose from outside asks for a new frame; the repaint of a frame's own copy does not
    // (the view would otherwise be drawn again at every frame). When both come in one paint the
    // copy already holds the whole view.
    if (framePainted_) owner_->setRedraw();
    framePainted_ = true;
}

void CviewWidget::resizeEvent(QResizeEvent*) {
    owner_->onClientResized(width(), height());
    owner_->setRedraw();
}

void CviewWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        owner_->onInput(mouseEvent(HookMessage::lButtonDown, event));
    if (event->button() == Qt::RightButton)
        owner_->onInput(mouseEvent(HookMessage::rButtonDown, event));
}

void CviewWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        owner_->onInput(mouseEvent(HookMessage::lButtonUp, event));
    if (event->button() == Qt::RightButton)
        owner_->onInput(mouseEvent(HookMessage::rButtonUp, event));
}

// Qt delivers press, release, double click, release: the sequence the edit modes expect.
void CviewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        owner_->onInput(mouseEvent(HookMessage::lButtonDblClk, event));
    if (event->button() == Qt::RightButton)
        owner_->onInput(mouseEvent(HookMessage::rButtonDblClk, event));
}

void CviewWidget::mouseMoveEvent(QMouseEvent* event) {
    owner_->activateByMouse();
    owner_->onInput(mouseEvent(HookMessage::mouseMove, event));
}

void CviewWidget::wheelEvent(QWheelEvent* event) {
    // Handled once, in whole notches of 120: fine-grained wheels add up until a notch is complete.
    wheelRemainder_ += event->angleDelta().y();
    const int delta = wheelRemainder_ / 120 * 120;
    wheelRemainder_ -= delta;
    if (delta != 0) owner_->onInput({HookMessage::mouseWheel, 0, 0, delta});
    event->accept();
}

void CviewWidget::keyPressEvent(QKeyEvent* event) {
    event->accept();  // keys of a view never reach the main window
    const int key = platform::keyCodeOf(*event);
    if (key == 0) return;
    if (event->modifiers() & Qt::AltModifier) {
        if (key != platform::kKeyAlt) owner_->onInput({HookMessage::sysKeyDown, 0, 0, key});
        return;
    }
    owner_->onInput({HookMessage::keyDown, 0, 0, key, keyDataOf(event)});
}

void CviewWidget::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;  // a held key is released once
    const int key = platform::keyCodeOf(*event);
    if (key == 0 || (event->modifiers() & Qt::AltModifier) || key == platform::kKeyAlt) return;
    owner_->onInput({HookMessage::keyUp, 0, 0, key});
}

void CviewWidget::enterEvent(QEnterEvent*) {
    owner_->activateByMouse();
}

bool CviewWidget::event(QEvent* event) {
    // Tab and Ctrl+Tab go to the edit modes, not to focus changes or window switching.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}
