#pragma once

// The Texture window as face texturing sees it: the bank it shows, and showing another. The scene
// holds it (Cscene::setTextureWindowLink); without the window the bank is 0 and nothing is shown.
class CtextureWindowLink {
public:
    virtual ~CtextureWindowLink() = default;

    // The bank the window shows; 0 without the window.
    virtual int bank() { return 0; }
    // The window shows this bank (and is shown when hidden).
    virtual void showBank(int /*bank*/) {}
};
