#pragma once

#include <QDialog>

#include <array>

class CsheetPage;
class QTabWidget;

// The one modeless property sheet ("modeler"): seven general pages and four character pages.
// Created hidden; the menu toggles it. Its close box and Escape only hide it and leave the shown
// flag as it was, so the refreshes that the flag gates keep running until the menu hides it.
class CmodelerPropSheet : public QDialog {
public:
    // The tabs, in tab order.
    enum Tab {
        camera,
        dimension,
        grid,
        light,
        colour,
        side,
        render,
        member,
        models,
        skeletons,
        anims,
        tabCount
    };

    CmodelerPropSheet();

    // Makes the pages and the hidden sheet window; the first tab is selected (its page gets its
    // window). The character tabs hold empty, greyed pages until installPage puts theirs.
    void create(QWidget* parent);
    // Puts a page into a tab in place of the one there; the sheet owns it from then on. Its tab
    // is enabled when the page is built; when the tab is the selected one, the page is selected.
    void installPage(Tab tab, CsheetPage* page);
    // Hides a visible sheet (shown flag 0), shows a hidden one (shown flag 1, then the general
    // refresh). The visibility, not the flag, decides. A sheet shown has the size of its largest
    // page, whichever tab is selected, and lies on the screen.
    void toggle();
    bool shown() const { return shown_; }

    // Camera, Dim/Pos, Grid, Light and Colour, only while the shown flag is set.
    void refreshGeneral();
    // Member, then Skel, only while the shown flag is set.
    void refreshMembers();
    // Skel, then Anim.
    void refreshSkeletons();
    void refreshModels();
    void refreshAnims();

    QTabWidget* pages() const { return tabs_; }
    CsheetPage* page(Tab tab) const { return pages_[tab]; }
    // Selects a tab as a click on it would.
    void selectTab(Tab tab);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void enterEvent(QEnterEvent* event) override;

private:
    void fitLargestPage();
    void keepOnScreen();
    // Runs a group's refresh on every page that has its window, in tab order.
    void refreshGroup(void (CsheetPage::*refresh)());

    QTabWidget* tabs_ = nullptr;
    std::array<CsheetPage*, tabCount> pages_{};
    bool shown_ = false;
};

extern CmodelerPropSheet* g_propSheet;
