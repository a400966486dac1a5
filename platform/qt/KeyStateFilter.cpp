#include "platform/qt/KeyStateFilter.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/KeyCodes.h"
#include "platform/KeyState.h"

namespace platform {

int keyCodeOf(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return kKeyA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return modifiers & Qt::KeypadModifier ? kKeyNumpad0 + (key - Qt::Key_0)
                                              : kKey0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kKeyF1 + (key - Qt::Key_F1);
    const bool keypad = modifiers & Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Backspace:
            return kKeyBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return kKeyTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyReturn;
        case Qt::Key_Shift:
            return kKeyShift;
        case Qt::Key_Control:
            return kKeyControl;
        case Qt::Key_Alt:
            return kKeyAlt;
        case Qt::Key_Pause:
            return kKeyPause;
        case Qt::Key_CapsLock:
            return kKeyCapital;
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Space:
            return kKeySpace;
        case Qt::Key_PageUp:
            return kKeyPageUp;
        case Qt::Key_PageDown:
            return kKeyPageDown;
        case Qt::Key_End:
            return kKeyEnd;
        case Qt::Key_Home:
            return kKeyHome;
        case Qt::Key_Left:
            return kKeyLeft;
        case Qt::Key_Up:
            return kKeyUp;
        case Qt::Key_Right:
            return kKeyRight;
        case Qt::Key_Down:
            return kKeyDown;
        case Qt::Key_Insert:
            return kKeyInsert;
        case Qt::Key_Delete:
            return kKeyDelete;
        case Qt::Key_Asterisk:
            return keypad ? kKeyMultiply : 0;
        case Qt::Key_Plus:
            return keypad ? kKeyAdd : kKeyPlus;
        case Qt::Key_Minus:
            return keypad ? kKeySubtract : kKeyMinus;
        case Qt::Key_Period:
            return keypad ? kKeyDecimal : kKeyPeriod;
        case Qt::Key_Slash:
            return keypad ? kKeyDivide : kKeySlash;
        case Qt::Key_NumLock:
            return kKeyNumLock;
        case Qt::Key_ScrollLock:
            return kKeyScroll;
        case Qt::Key_Semicolon:
            return kKeySemicolon;
        case Qt::Key_Equal:
            return kKeyPlus;
        case Qt::Key_Comma:
            return kKeyComma;
        case Qt::Key_QuoteLeft:
            return kKeyBackquote;
        case Qt::Key_BracketLeft:
            return kKeyOpenBracket;
        case Qt::Key_Backslash:
            return kKeyBackslash;
        case Qt::Key_BracketRight:
            return kKeyCloseBracket;
        case Qt::Key_Apostrophe:
            return kKeyQuote;
        default:
            return 0;
    }
}

int keyCodeOf(const QKeyEvent& event) {
    // X11 key codes of the main digit row: '1' to '9' are 10 to 18, '0' is 19.
    constexpr quint32 kFirstDigitKey = 10, kZeroKey = 19;
    const quint32 scan = event.nativeScanCode();
    if (!(event.modifiers() & Qt::KeypadModifier) && scan >= kFirstDigitKey && scan <= kZeroKey &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        return scan == kZeroKey ? kKey0 : kKey0 + 1 + int(scan - kFirstDigitKey);
    return keyCodeOf(event.key(), event.modifiers());
}

bool KeyStateFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (int code = keyCodeOf(*key)) setKeyHeld(code, event->type() == QEvent::KeyPress);
            break;
        }
        case QEvent::ApplicationDeactivate:
            clearKeyState();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
