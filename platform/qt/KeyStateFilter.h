#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QKeyEvent;
class QTimer;

namespace platform {

// Fills the key-state table from every key event of the application and releases every key in it
// whenever a release may go where the editor never sees it: when a dialog opens or closes (the
// Return that closed a dialog is released wherever the keyboard is by then, or nowhere) and when
// the application is deactivated.
//
// A held key stays held through its repeats, in every window. X repeats a held key as release
// and press pairs of one time stamp, and Qt flags them as repeats only when it has already read
// the press when it reads the release: with the mouse moving or the machine busy it often has
// not. So a release that is not flagged is held back until what follows tells: a press of the
// same key at the same time stamp makes the pair a repeat (the release is dropped and the press
// goes on flagged as a repeat); any other input, or a short wait, makes it real, and it is
// delivered then, before that input.
class KeyStateFilter : public QObject {
public:
    explicit KeyStateFilter(QObject* parent = nullptr);
    ~KeyStateFilter() override;

    // Delivers the releases held back, in their order (what the short wait ends in).
    void deliverHeldReleases();
    bool holdsReleases() const { return !held_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldRelease {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
        int code;
    };

    bool keyPress(QObject* watched, QKeyEvent& key);
    bool keyRelease(QObject* watched, QKeyEvent& key);
    void deliver(QObject* receiver, QKeyEvent& event);
    void releaseEveryKey();

    std::vector<HeldRelease> held_;
    QTimer* wait_;
    bool delivering_ = false;
};

// The editor's key number for a Qt key (0 when it has none).
int keyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The same for a key event, with the digit row read by its position, as the classic key numbers
// are: '0' to '9' whatever the layout prints on those keys (some need Shift for the digits).
int keyCodeOf(const QKeyEvent& event);

}  // namespace platform
