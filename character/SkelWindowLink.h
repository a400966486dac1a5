#pragma once

// What the posed character and the animation bank tell the Skel window and the Anim page above
// them. The window hands its own to the posed character (CskelInstance::setWindowLink), the page
// hands itself to the import it runs; without them every call does nothing.

class CskelPart;

// The Skel window's side of the posed character.
class CskelWindowLink {
public:
    virtual ~CskelWindowLink() = default;

    // The window edits an animation (it poses the character from it).
    virtual bool inAnimationMode() const { return false; }
    // Poses the character again at the window's current time.
    virtual void reposeAtTime() {}
    // Leaves animation mode and drops the selected part.
    virtual void leaveAnim() {}
    // The parts are about to be freed: the selected and the hovered part are dropped.
    virtual void forgetParts() {}
    // What the window shows has changed.
    virtual void requestRedraw() {}
    // The bank entry edited in animation mode; -1 outside it.
    virtual int animationIndex() const { return -1; }
    // Enters animation mode on bank entry index (the pages' "Editer").
    virtual void showAnim(int /*index*/) {}
    // The part the window shows selected (none: null), as the Skel page's node list picks it.
    virtual void selectPart(CskelPart* /*part*/) {}
};

// The Anim page's side of the animation bank.
class CanimPageLink {
public:
    virtual ~CanimPageLink() = default;

    // An animation was imported into bank slot i: its row is added, scrolled into view,
    // selected and focused.
    virtual void showImportedRow(int /*slot*/) {}
};
