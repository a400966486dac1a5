#pragma once

#include "character/AnimPage.h"
#include "character/MemberPage.h"
#include "character/ModelsPage.h"
#include "character/SkelPage.h"
#include "editor/SheetPage.h"

class QShowEvent;

// The windows of the four character pages in the property sheet. Each owns its page (which
// works without a window); its controls are made before the sheet is first shown, but the page
// gets its window when its tab is first chosen, and the sheet's refreshes reach it only from then
// on.
//
// Every time a page is shown (its tab chosen, or the sheet shown again) its lists are filled
// again, keeping the selected record: a load made while the sheet was hidden, whose refreshes
// did not reach the page, leaves no row on a freed record.
class CPropModelerMemberView : public CsheetPage {
public:
    ~CPropModelerMemberView() override;
    CPropModelerMember page;

    void refreshMembers() override { page.refresh(); }

protected:
    void makeControls() override;
    void createWindow() override { page.onCreate(); }
    void showEvent(QShowEvent* event) override;
};

class CPropModelerModeleView : public CsheetPage {
public:
    ~CPropModelerModeleView() override;
    CPropModelerModele page;

    void refreshModels() override { page.refreshModelList(); }

protected:
    void makeControls() override;
    void createWindow() override { page.onCreate(); }
    void showEvent(QShowEvent* event) override;
};

class CPropModelerSkelView : public CsheetPage {
public:
    ~CPropModelerSkelView() override;
    CPropModelerSkel page;

    void refreshMembers() override { page.refresh(); }
    void refreshSkeletons() override {
        page.refreshSkelList();
        page.refreshMemberList();
    }

protected:
    void makeControls() override;
    void createWindow() override { page.onCreate(); }
    // The three lists are filled on every activation.
    void onActivate() override { page.onActivate(); }
    void showEvent(QShowEvent* event) override;
};

class CPropModelerAnimView : public CsheetPage {
public:
    CPropModelerAnimView();
    ~CPropModelerAnimView() override;
    CPropModelerAnim page;

    void refreshSkeletons() override { page.refreshSkelList(); }
    void refreshAnims() override { page.refreshAnimList(); }

protected:
    void makeControls() override;
    void createWindow() override { page.onCreate(); }
    void showEvent(QShowEvent* event) override;
};

// Deletes a page's controls while its page still lives: they hold it.
void deleteControls(QWidget* view);

// Puts the four pages into the sheet and installs what they need from the editor.
void installCharacterPages();
