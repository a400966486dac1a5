#pragma once

#include <QWidget>

// One page of the property sheet. A page gets its window (its controls) the first time its tab
// is selected; until then the sheet does not refresh it and its values keep their first state.
// Every selection of the tab, the first included, then runs the page's activation.
//
// The sheet refreshes its pages by group, calling the group's operation on every page that has
// its window, in tab order; a page overrides the groups it takes part in.
class CsheetPage : public QWidget {
public:
    CsheetPage() = default;

    bool hasWindow() const { return hasWindow_; }
    // A page without work behind it: its tab stays greyed.
    virtual bool built() const { return true; }

    // The sheet selected this page's tab.
    void select();

    virtual void refreshGeneral() {}
    virtual void refreshMembers() {}
    virtual void refreshSkeletons() {}
    virtual void refreshModels() {}
    virtual void refreshAnims() {}

protected:
    // Builds the controls, once, before the first activation.
    virtual void createWindow() {}
    // Runs on every selection of the tab.
    virtual void onActivate() {}

private:
    bool hasWindow_ = false;
};

// The page of a tab whose work is not built yet.
class CemptySheetPage : public CsheetPage {
public:
    bool built() const override { return false; }
};
