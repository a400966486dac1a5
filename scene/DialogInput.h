#pragma once

// What a scene command that opens a modal dialog asks of the input layer: the held left button
// is given up before the dialog opens, so that the click does not start a drag, and the held
// Shift is forgotten once it has closed. The editor's room mode implements it; tests record it.
class CdialogInput {
public:
    virtual void giveUpButton() = 0;
    virtual void forgetShift() = 0;

protected:
    ~CdialogInput() = default;
};
