#pragma once

#include <QDialog>

// While a modal dialog, message box or menu is open, or editor code is already running, no frame
// may run: the frame loop checks busy() before each frame, stops while it is busy, and is told
// when the last scope ends so that frames start again at once.
namespace platform {

class ModalScope {
public:
    ModalScope() { ++depth_; }
    ~ModalScope() {
        if (--depth_ == 0 && lastEnded_) lastEnded_();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    static bool busy() { return depth_ > 0; }
    // Called whenever the last open scope ends (null: nothing is called).
    static void setLastEnded(void (*callback)()) { lastEnded_ = callback; }

    // Once the editor is quitting, no dialog is shown any more: each ends at once as if it had
    // been closed unanswered.
    static void refuseDialogs(bool refuse) { refusing_ = refuse; }
    static bool refusingDialogs() { return refusing_; }

private:
    static inline int depth_ = 0;
    static inline void (*lastEnded_)() = nullptr;
    static inline bool refusing_ = false;
};

// Runs a dialog modally within a scope and gives its result; while dialogs are refused the
// dialog is not shown and the result is QDialog::Rejected.
inline int execModal(QDialog& dialog) {
    if (ModalScope::refusingDialogs()) return QDialog::Rejected;
    ModalScope scope;
    return dialog.exec();
}

}  // namespace platform
