#pragma once

#include <string_view>

#include "character/CharacterPagesHost.h"
#include "character/PageList.h"
#include "foundation/HostSlot.h"

class Cmember;
class CsceneModel;

// The texts of the member buttons' messages.
extern const char* const kMsgNotModelerMode;  // 40046
extern const char* const kMsgAutoblock;       // 40047
extern const char* const kMsgNoMemberChosen;  // 40048
extern const char* const kMsgOtherSource;     // 40049

// The Member page ("Pièces"): members made from the modeler's vertex selection, their pivot, two
// further points and eight slots. It works without a window; its view shows the list and calls
// the buttons.
class CPropModelerMember {
public:
    // Set when the page's window is made (its tab first chosen); refreshes wait for it.
    bool hasWindow = false;
    // The editor around the page, handed in when the editor makes the page's view.
    ChostSlot<CcharacterPagesHost> host;
    // "Nom", "Origine", "Points".
    CpageList list{false};

    void onCreate();
    void refresh();
    void refreshList();

    void OnAddMember();
    void OnAssignPoints();
    void OnGetPoints();
    void OnDeleteMember();
    void OnRename();
    void OnSetPivot();
    // Point 2 or 3.
    void OnSetPoint(int point);
    void OnGetPoint(int point);
    // Slots 1..8.
    void OnSetSlot(int slot);
    void OnGetSlot(int slot);
    // The label editor of a row closed with this text (stored bytes).
    void onEndLabelEdit(int row, std::string_view text);

    // The member of the selected row while it is listed, or none.
    Cmember* selectedMember() const;

private:
    struct Checked {
        CsceneModel* model = nullptr;
        Cmember* member = nullptr;
    };
    // The member check: a current model, the modeler mode, (with autoblockTest) not an
    // auto-tiled block, a listed member selected. Shows the message and gives none on failure.
    Checked memberCheck(bool autoblockTest) const;
    void showRow(int row, const Cmember& member);
};
