#pragma once

#include <string_view>

#include "character/CharacterPagesHost.h"
#include "character/PageList.h"
#include "character/SkelWindowLink.h"
#include "foundation/HostSlot.h"

class Canim;

// The Anim page ("Anims"): the animation bank, editing an animation in the Skel window, import
// and export. It works without a window; its view shows the list and the list box and calls the
// buttons. It is the bank's page link: an imported animation gets its row here.
class CPropModelerAnim : public CanimPageLink {
public:
    static const char* const kMsgExists;
    static const char* const kMsgBankFull;
    // The editor around the page, handed in when the editor makes the page's view.
    ChostSlot<CcharacterPagesHost> host;
    static const char* const kMsgCannotEdit;

    bool hasWindow = false;
    // "Nom", "Skel"; sorted, labels editable.
    CpageList list{true};
    // The skeleton definition names; sorted.
    CpageList skelNames{true};

    void onCreate();
    void refreshAnimList();
    void refreshSkelList();

    // The bank slot of the selected row while it holds a named animation below g_animCount,
    // else -1.
    int selectedSlot() const;

    void OnAddAnim();
    void OnCopyAnim();
    void OnDeleteAnim();
    void OnEditAnim();
    void OnAssignSkel();
    void OnImportAnim();
    void OnExportAnim();
    void OnRenameAnim();
    void onEndLabelEdit(int row, std::string_view text);

    // CanimPageLink
    void showImportedRow(int slot) override;

private:
    // A free slot for a new animation of that skeleton, or -1 after the message.
    int takeSlot(std::string_view skeleton);
    void showNewRow(int slot, bool openEditor);
};
