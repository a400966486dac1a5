/*
 * Keeps the record of held keys up to date from Qt's key events and turns auto-repeat that arrives
 * as a release and a press into a repeated press. eventFilter is the way in: keyRelease holds a
 * release back in held_ and starts the timer, and keyPress drops that release if the press has the
 * same key and time stamp. Otherwise deliverHeldReleases sends it on, when the time is up or
 * before the next input, so that receivers see events in their order.
 */
#include "platform/qt/KeyStateFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "platform/KeyCodes.h"
#include "platform/KeyState.h"

namespace platform {

// Gives 0 for a key without a code, which the callers test for. Letters, digits and function keys
// are worked out by distance, C being kKeyA + 2, so each of these runs must be consecutive in both
// sets of codes.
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
        // Qt reports Tab with Shift as Backtab; one code for both lets a press and its release
        // match when Shift changes in between.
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
        // The same code as the plus sign of the main keys, so a key that carries both signs keeps
        // its code with and without Shift.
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

// On X11 the main digit row goes by position, because with Shift, or on a layout such as the
// French one, the key arrives as another character. Key code 12 gives kKey0 + 1 + 2, the digit 3.
// Elsewhere native codes mean other things, so the Qt key decides.
int keyCodeOf(const QKeyEvent& event) {
    // X11 key codes of the main digit row: '1' to '9' are 10 to 18, '0' is 19.
    constexpr quint32 kFirstDigitKey = 10, kZeroKey = 19;
    const quint32 scan = event.nativeScanCode();
    if (!(event.modifiers() & Qt::KeypadModifier) && scan >= kFirstDigitKey && scan <= kZeroKey &&
        QGuiApplication::platformName() == QLatin1String("xcb"))
        return scan == kZeroKey ? kKey0 : kKey0 + 1 + int(scan - kFirstDigitKey);
    return keyCodeOf(event.key(), event.modifiers());
}

namespace {

// Long enough for the press of a repeat pair to be read after its release, short enough not to
// be felt: a real release is delivered this much later when no other input comes first.
constexpr int kRepeatWaitMs = 40;

// The events before which a held release must go out, so that a click, say, does not overtake the
// release that came before it. Key events are left out because keyPress and keyRelease settle that
// order themselves.
bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::FocusOut:
        case QEvent::ApplicationDeactivate:
            return true;
        default:
            return false;
    }
}

// A dialog or a message box coming or going: it takes the keyboard from the editor's windows
// and gives it back. The editor's other windows (the property sheet) share their key events.
bool isDialogComingOrGoing(QObject* watched, QEvent::Type type) {
    if (type != QEvent::Show && type != QEvent::Hide) return false;
    const auto* window = qobject_cast<QWindow*>(watched);
    return window && window->modality() != Qt::NonModal;
}

}  // namespace

KeyStateFilter::KeyStateFilter(QObject* parent) : QObject(parent), wait_(new QTimer(this)) {
    wait_->setSingleShot(true);
    wait_->setInterval(kRepeatWaitMs);
    connect(wait_, &QTimer::timeout, this, &KeyStateFilter::deliverHeldReleases);
}

KeyStateFilter::~KeyStateFilter() = default;

// sendEvent runs the receiver before it returns, and the event passes through eventFilter again;
// the flag keeps it from being held or paired a second time. The former value is put back, so a
// delivery within another does not clear the mark early.
void KeyStateFilter::deliver(QObject* receiver, QKeyEvent& event) {
    const bool was = delivering_;
    delivering_ = true;
    QCoreApplication::sendEvent(receiver, &event);
    delivering_ = was;
}

void KeyStateFilter::deliverHeldReleases() {
    wait_->stop();
    std::vector<HeldRelease> due;
    // Emptied before any receiver runs, so that code called from there finds no release that is
    // already on its way.
    due.swap(held_);
    for (HeldRelease& release : due) {
        // The key goes up before its event is sent, so a receiver that asks for the key state sees
        // it released, and it goes up even when the receiver is null.
        setKeyHeld(release.code, false);
        if (release.receiver) deliver(release.receiver, *release.event);
    }
}

// Held releases are delivered first; clearing the state then covers keys that are still down,
// whose release may go to another window.
void KeyStateFilter::releaseEveryKey() {
    deliverHeldReleases();
    clearKeyState();
}

// True means that the press has been dealt with and must go no further.
bool KeyStateFilter::keyPress(QObject* watched, QKeyEvent& key) {
    const int code = keyCodeOf(key);
    const auto repeatOf = [&](const HeldRelease& release) {
        // Both halves of a repeat carry the same time stamp. A stamp of 0 means there is none, so
        // it must not count as a match.
        return release.code == code && key.timestamp() != 0 &&
               release.event->timestamp() == key.timestamp();
    };
    const auto pair = std::find_if(held_.begin(), held_.end(), repeatOf);
    // A press of its own: older releases go out before it, then the key is marked as held.
    if (pair == held_.end()) {
        deliverHeldReleases();
        if (code) setKeyHeld(code, true);
        return false;
    }
    // The key was down the whole time, so its release is dropped without being delivered and the
    // held state stays as it is.
    held_.erase(pair);
    if (held_.empty()) wait_->stop();
    if (key.isAutoRepeat()) return false;
    // The copy is the same press marked as auto-repeat, so that receivers can tell it from a fresh
    // one.
    QKeyEvent repeat(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(),
                     key.nativeVirtualKey(), key.nativeModifiers(), key.text(), true, key.count());
    repeat.setTimestamp(key.timestamp());
    deliver(watched, repeat);
    key.setAccepted(true);  // the copy went the whole way: the original goes no further
    return true;
}

// True means that the release is held back. It arrives when the 40 ms are over or other input
// comes, and not at all if the press of a repeat pair follows.
bool KeyStateFilter::keyRelease(QObject* watched, QKeyEvent& key) {
    if (key.isAutoRepeat()) return false;  // the key stays held
    const int code = keyCodeOf(key);
    deliverHeldReleases();
    // Events made without a time stamp (tests, other platforms) cannot be paired: they count as
    // they come.
    if (key.timestamp() == 0 || !code) {
        if (code) setKeyHeld(code, false);
        return false;
    }
    // Qt's event does not outlast this call, so a clone is kept for the later delivery.
    held_.push_back({watched, std::unique_ptr<QKeyEvent>(key.clone()), code});
    wait_->start();
    // Accepted as well as filtered out, so that the original is not offered to the receiver's
    // parents as an unhandled key.
    key.setAccepted(true);
    return true;
}

bool KeyStateFilter::eventFilter(QObject* watched, QEvent* event) {
    // A delivery of this filter's own goes through as it is, to its receiver and the parents
    // that it propagates to.
    if (delivering_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            if (keyPress(watched, *static_cast<QKeyEvent*>(event))) return true;
            break;
        case QEvent::KeyRelease:
            if (keyRelease(watched, *static_cast<QKeyEvent*>(event))) return true;
            break;
        default:
            // Tested before isInput, which also lists deactivation: there the whole key state has
            // to be cleared, not just the held releases sent.
            if (event->type() == QEvent::ApplicationDeactivate ||
                isDialogComingOrGoing(watched, event->type()))
                releaseEveryKey();
            else if (isInput(event->type()))
                deliverHeldReleases();
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
