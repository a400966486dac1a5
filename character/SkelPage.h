#pragma once

#include <string_view>

#include "character/CharacterPagesHost.h"
#include "character/FixedName.h"
#include "character/PageList.h"
#include "foundation/HostSlot.h"

struct CskelDef;

// The Skel page ("Squelettes"): skeleton definitions, the member drawn for each node of their
// model, the active skeleton and the skeleton exports. It works without a window; its view shows
// the three lists and calls the buttons.
class CPropModelerSkel {
public:
    static const char* const kNoMember;  // "[Aucun]"
    // The editor around the page, handed in when the editor makes the page's view.
    ChostSlot<CcharacterPagesHost> host;

    bool hasWindow = false;
    // "Nom", "Modele"; sorted, labels editable.
    CpageList skelList{true};
    // "Noeud", "Membre": each row's record is the definition's member-name field of the node.
    CpageList nodeList{false};
    // "Membre": "[Aucun]" (no record) first, then the members; sorted.
    CpageList memberList{true};

    void onCreate();
    // Each time the page is shown the three lists are filled again.
    void onActivate();
    void refresh();
    void refreshSkelList();
    void refreshNodeList();
    void refreshMemberList();

    // The definition of the selected row while it is listed, or none.
    CskelDef* selectedSkel() const;

    void OnNewSkel();
    void onSkelClick();
    void OnNodeClick();
    void OnMemberClick();
    void OnActivate();
    void OnDeleteSkel();
    void OnRenameSkel();
    // "Sauver Skel v1.0" (1) and "v2.0" (2).
    void OnSaveSkel(int version);
    void onEndLabelEdit(int row, std::string_view text);

private:
    // The node row's member-name field while its definition is listed, or none.
    CcharacterName* selectedNodeField() const;
};
