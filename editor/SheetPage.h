#pragma once

#include <QWidget>

// One page of the property sheet. A page gets its window the first time its tab is selected;
// until then the sheet does not refresh it and its values keep their first state. Every
// selection of the tab, the first included, then runs the page's activation. Its controls may be
// made earlier, so that the sheet can take the size of its largest page before it is shown.
//
// The sheet refreshes its pages by group, calling the group's operation on every page that has
// its window, in tab order; a page overrides the groups it takes part in.
class CsheetPage : public QWidget {
public:
    CsheetPage() = default;

    bool hasWindow() const { return hasWindow_; }
    // A page without work behind it: its tab stays greyed.
    virtual bool built() const { return true; }
    // Makes the page's controls, once; nothing of the page runs yet.
    void buildControls();

    // The sheet selected this page's tab.
    void select();

    virtual void refreshGeneral() {}
    virtual void refreshMembers() {}
    virtual void refreshSkeletons() {}
    virtual void refreshModels() {}
    virtual void refreshAnims() {}

protected:
    // Makes the controls, once, before the page gets its window.
    virtual void makeControls() {}
    // The page gets its window: its first selection, before the first activation.
    virtual void createWindow() {}
    // Runs on every selection of the tab.
    virtual void onActivate() {}

private:
    bool hasControls_ = false;
    bool hasWindow_ = false;
};

// The page of a tab whose work is not built yet.
class CemptySheetPage : public CsheetPage {
public:
    bool built() const override { return false; }
};
