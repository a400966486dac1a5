#pragma once

// The Texture window as face texturing sees it: the bank it shows, and showing another. Without
// the window the bank is 0 and nothing is shown.
class CtextureWindowLink {
public:
    virtual ~CtextureWindowLink() = default;

    // The bank the window shows; 0 without the window.
    virtual int bank() { return 0; }
    // The window shows this bank (and is shown when hidden).
    virtual void showBank(int /*bank*/) {}
};

CtextureWindowLink& textureWindowLink();
// Installs the link (not owned); null restores the silent one.
void setTextureWindowLink(CtextureWindowLink* link);
