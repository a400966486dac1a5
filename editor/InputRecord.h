#pragma once

// What an edit mode may change in the input hook's record of the mouse and the modifiers: the
// room mode forgets the modifiers when its tools are cleared, Shift once a dialog it opened has
// closed, and the held left button when a dialog or box is about to open. The hook's side
// implements it; tests record it.
class CinputRecord {
public:
    // Shift and Ctrl are no longer held.
    virtual void clearModifiers() = 0;
    virtual void clearShift() = 0;
    // The left button is no longer held: a click that opened a dialog starts no drag.
    virtual void releaseLeftButton() = 0;

protected:
    ~CinputRecord() = default;
};
