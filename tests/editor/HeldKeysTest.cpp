// Held keys through the application's key filter, fed the event sequences that X and Qt deliver
// for a held key: only the real release may reach a window, and the key-state table keeps the
// key held until then.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/KeyState.h"
#include "platform/qt/KeyStateFilter.h"

namespace {

// Records what a view window acts on: presses ('P', or 'p' for a repeat), releases not flagged
// as repeats ('R'), mouse moves ('M').
class RecordingView : public QWidget {
public:
    std::string seen;

protected:
    void keyPressEvent(QKeyEvent* event) override { seen += event->isAutoRepeat() ? 'p' : 'P'; }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat()) seen += 'R';
    }
    void mouseMoveEvent(QMouseEvent*) override { seen += 'M'; }
};

// One input as the platform hands it over: a key press or release with its time stamp and Qt's
// repeat flag, or a mouse move.
struct Input {
    char kind;  // 'P' press, 'R' release, 'M' mouse move
    quint64 time = 0;
    bool flagged = false;
};

class HeldKeys : public ::testing::Test {
protected:
    HeldKeys() {
        platform::clearKeyState();
        view.setMouseTracking(true);
        qApp->installEventFilter(&filter);
    }
    ~HeldKeys() override {
        qApp->removeEventFilter(&filter);
        platform::clearKeyState();
    }

    // Sends the inputs to the view; whether F was held after each one.
    std::string feed(const std::vector<Input>& inputs) {
        std::string held;
        for (const Input& in : inputs) {
            if (in.kind == 'M') {
                QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&view, &move);
            } else {
                QKeyEvent key(in.kind == 'P' ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_F,
                              Qt::NoModifier, QStringLiteral("f"), in.flagged);
                key.setTimestamp(in.time);
                QCoreApplication::sendEvent(&view, &key);
            }
            held += platform::keyHeld(platform::keyForLetter('f')) ? 'h' : '-';
        }
        return held;
    }

    platform::KeyStateFilter filter;
    RecordingView view;
};

TEST_F(HeldKeys, OnlyTheRealReleaseOfAHeldKeyReachesTheWindow) {
    const struct {
        const char* name;
        std::vector<Input> inputs;
        const char* seen;  // before the wait for a held-back release ends
        const char* held;
        const char* seenAfterWait;
    } cases[] = {
        {"repeats flagged by Qt",
         {{'P', 100},
          {'R', 760, true},
          {'P', 760, true},
          {'R', 800, true},
          {'P', 800, true},
          {'R', 900}},
         "Ppp",
         "hhhhhh",
         "PppR"},
        // With the mouse moving Qt reads the release before the press of its pair and flags
        // neither: the shared time stamp tells.
        {"repeat pairs of X not flagged, the mouse moving",
         {{'P', 100},
          {'M'},
          {'R', 760},
          {'P', 760},
          {'M'},
          {'R', 800},
          {'P', 800},
          {'M'},
          {'R', 900}},
         "PMpMpM",
         "hhhhhhhhh",
         "PMpMpMR"},
        {"a release held back is delivered before the input that follows it",
         {{'P', 100}, {'R', 200}, {'M'}, {'P', 300}, {'R', 400}},
         "PRMP",
         "hh-hh",
         "PRMPR"},
        {"two taps", {{'P', 100}, {'R', 200}, {'P', 300}, {'R', 400}}, "PRP", "hhhh", "PRPR"},
        {"events without time stamps count as they come",
         {{'P'}, {'R'}, {'P'}, {'R'}},
         "PRPR",
         "h-h-",
         "PRPR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.seen.clear();
        EXPECT_EQ(feed(c.inputs), c.held);
        EXPECT_EQ(view.seen, c.seen);
        filter.deliverHeldReleases();  // what the short wait does
        EXPECT_EQ(view.seen, c.seenAfterWait);
        EXPECT_FALSE(platform::keyHeld(platform::keyForLetter('f')));
        EXPECT_FALSE(filter.holdsReleases());
    }
}

TEST_F(HeldKeys, AHeldBackReleaseIsDeliveredWhenTheApplicationIsLeft) {
    feed({{'P', 100}, {'R', 200}});
    EXPECT_EQ(view.seen, "P");
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_EQ(view.seen, "PR");
    EXPECT_FALSE(filter.holdsReleases());
}

// A release that goes where the editor does not look must not leave its key held: every key is
// released when a dialog opens or closes, or the application is left.
TEST_F(HeldKeys, EveryKeyIsReleasedWhenADialogComesOrGoesOrTheApplicationIsLeft) {
    QWindow sheet, dialog;
    dialog.setModality(Qt::ApplicationModal);
    const auto send = [](QObject* receiver, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(receiver, &event);
    };
    // Steps: F pressed (P); a dialog opens (D) or closes (d); the property sheet, a window of the
    // editor's own, opens (S) or closes (s); another application is activated (o). F held after
    // each step.
    const struct {
        const char* name;
        const char* steps;
        const char* held;
    } cases[] = {
        {"the editor's own windows come and go", "PSs", "hhh"},
        {"pressed, then a dialog opens", "PD", "h-"},
        {"pressed in a dialog that it closes", "DPd", "-h-"},
        {"another application", "Po", "h-"},
        {"once the dialog is gone keys hold again", "DdP", "--h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearKeyState();
        std::string held;
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
                case 'P':
                    feed({{'P'}});
                    break;
                case 'D':
                case 'd':
                    send(&dialog, *step == 'D' ? QEvent::Show : QEvent::Hide);
                    break;
                case 'S':
                case 's':
                    send(&sheet, *step == 'S' ? QEvent::Show : QEvent::Hide);
                    break;
                default:
                    send(qApp, QEvent::ApplicationDeactivate);
                    break;
            }
            held += platform::keyHeld(platform::keyForLetter('f')) ? 'h' : '-';
        }
        EXPECT_EQ(held, c.held);
    }
}

// The same with a real dialog: a key that opened it, and the Return that closed it, are not held
// once it is gone.
TEST_F(HeldKeys, KeysPressedAroundADialogAreNotHeldWhenItCloses) {
    QWidget editor;
    editor.show();
    const auto press = [](QWidget& receiver, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &event);
    };
    press(editor, Qt::Key_F);
    ASSERT_TRUE(platform::keyHeld(platform::keyForLetter('f')));

    QDialog dialog(&editor);
    dialog.setModal(true);
    dialog.show();
    EXPECT_FALSE(platform::keyHeld(platform::keyForLetter('f')));

    press(dialog, Qt::Key_Return);
    EXPECT_TRUE(platform::keyHeld(platform::kKeyReturn));
    dialog.accept();  // as its default button does on Return
    EXPECT_FALSE(platform::keyHeld(platform::kKeyReturn));
}

}  // namespace
