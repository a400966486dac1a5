// The Anim page's buttons and lists.
#include "character/AnimPage.h"

#include <string>
#include <vector>

#include "character/Anim.h"
#include "character/AnimBank.h"
#include "character/CharacterPagesHost.h"
#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "platform/Ui.h"
#include "scene/SafeFileName.h"

const char* const CPropModelerAnim::kMsgExists =
    "Cette anim existe d\xe9ja. Choisissez un autre nom.";
const char* const CPropModelerAnim::kMsgBankFull = "TROPS D'ANIMATIONS!";
const char* const CPropModelerAnim::kMsgCannotEdit =
    "Edition impossible. Il s'est produit une erreur lors de l'initialisation du squelette. "
    "V\xe9rifiez le mod\xe8le.";

namespace {

// Only addresses are compared and the record is never read, so a null record gives -1. A row whose
// animation has since been cleared gives -1 too.
int slotOf(const void* record) {
    for (int i = 0; i < g_animCount; ++i)
        if (record == &g_anims[i]) return g_anims[i].name.empty() ? -1 : i;
    return -1;
}

std::vector<std::string> animCells(const Canim& anim) {
    return {std::string(anim.name.view()), std::string(anim.skeleton.view())};
}

}  // namespace

// hasWindow has to be set first, because refreshAnimList returns at once without it.
void CPropModelerAnim::onCreate() {
    hasWindow = true;
    refreshAnimList();
    list.focus();
}

void CPropModelerAnim::refreshAnimList() {
    if (!hasWindow) return;
    list.clear();
    // Each row carries the address of its bank element, so slotOf can find the slot again whatever
    // order the sorted list shows.
    for (int i = 0; i < g_animCount; ++i)
        if (!g_anims[i].name.empty()) list.addRow(animCells(g_anims[i]), &g_anims[i]);
    refreshSkelList();
}

void CPropModelerAnim::refreshSkelList() {
    if (!hasWindow) return;
    // Read before the rows are cleared, so that the same skeleton can be selected again by its
    // text.
    const std::string chosen = skelNames.cell(skelNames.selected(), 0);
    skelNames.clear();
    for (const CskelDef& definition : g_skelDefs)
        skelNames.addRow({std::string(definition.name.view())}, &definition);
    if (!chosen.empty()) skelNames.select(skelNames.findText(chosen));
}

int CPropModelerAnim::selectedSlot() const {
    return slotOf(list.record(list.selected()));
}

// With 5 slots in use and slot 2 unnamed, this returns 2 and the count stays 5; with none unnamed
// it returns 5 and the count becomes 6. The caller must then clear and name the slot.
int CPropModelerAnim::takeSlot(std::string_view skeleton) {
    for (int i = 0; i < g_animCount; ++i)
        if (g_anims[i].name.equals("new") && g_anims[i].skeleton.equals(skeleton)) {
            platform::showMessage(kMsgExists);
            return -1;
        }
    for (int i = 0; i < g_animCount; ++i)
        if (g_anims[i].name.empty()) return i;
    if (g_animCount >= kMaxAnims) {
        platform::showMessage(kMsgBankFull);
        return -1;
    }
    return g_animCount++;
}

void CPropModelerAnim::showNewRow(int slot, bool openEditor) {
    // Adding and copying open the label editor; an import does not. While an animation keeps the
    // name "new", takeSlot refuses another for the same skeleton.
    list.showAdded(list.addRow(animCells(g_anims[slot]), &g_anims[slot]), openEditor);
}

void CPropModelerAnim::OnAddAnim() {
    const std::optional<std::string> chosen = host.get().askAnimSkeleton();
    if (!chosen || chosen->empty()) return;
    const int slot = takeSlot(*chosen);
    if (slot < 0) return;
    g_anims[slot].clear();
    g_anims[slot].init("new", *chosen);
    showNewRow(slot, true);
}

void CPropModelerAnim::OnCopyAnim() {
    const int source = selectedSlot();
    if (source < 0) return;
    // The source is named, so takeSlot cannot return its slot and the clearing below leaves it
    // intact.
    const int slot = takeSlot(g_anims[source].skeleton.view());
    if (slot < 0) return;
    g_anims[slot].clear();
    g_anims[slot].init("new", g_anims[source].skeleton.view());
    g_anims[slot].copyFrom(g_anims[source]);
    showNewRow(slot, true);
}

void CPropModelerAnim::OnDeleteAnim() {
    const int slot = selectedSlot();
    if (slot < 0) return;
    // Clearing empties the name, which frees the slot for takeSlot. The count is not lowered, so
    // the other animations keep their indices.
    g_anims[slot].clear();
    refreshAnimList();
    if (g_skelInstance.windowLink().animationIndex() == slot)
        g_skelInstance.windowLink().leaveAnim();
    g_skelInstance.windowLink().requestRedraw();
}

void CPropModelerAnim::OnEditAnim() {
    // The selected animation itself, whatever others share its names.
    const int slot = selectedSlot();
    if (slot < 0) return;
    g_activeSkelName = g_anims[slot].skeleton;
    g_skelInstance.rebuild();
    // A skeleton without parts ends the edit here, before the window is told to show the slot.
    if (g_skelInstance.partCount == 0) {
        platform::showMessage(kMsgCannotEdit);
        return;
    }
    g_skelInstance.windowLink().showAnim(slot);
    g_skelInstance.windowLink().requestRedraw();
    host.get().showSkelWindow();
}

void CPropModelerAnim::OnAssignSkel() {
    const int slot = selectedSlot();
    if (slot < 0) return;
    const std::string name = skelNames.cell(skelNames.selected(), 0);
    if (name.empty()) return;
    Canim& anim = g_anims[slot];
    anim.skeleton.set(name);
    list.setCell(list.selected(), 1, std::string(anim.skeleton.view()));
    // The skeleton name must already be set, since rebind maps the nodes of that skeleton's model
    // to tracks.
    anim.rebind();
    // The character is rebuilt only when the Skel window is on this animation; otherwise its
    // active skeleton stays.
    if (g_skelInstance.windowLink().animationIndex() == slot) {
        g_activeSkelName = anim.skeleton;
        rebuildCharacterAndRedraw();
    }
}

void CPropModelerAnim::OnImportAnim() {
    if (const std::optional<std::string> chosen = host.get().chooseImportFile())
        importAnim(*chosen, this);
}

void CPropModelerAnim::showImportedRow(int slot) {
    // Without a window no row is added; onCreate lists the imported animation later.
    if (hasWindow && slot >= 0 && slot < g_animCount) showNewRow(slot, false);
}

void CPropModelerAnim::OnExportAnim() {
    const int slot = selectedSlot();
    if (slot < 0) return;
    const std::optional<std::string> chosen = host.get().chooseExportFile(
        PageFileKind::animation, safeFileName(g_anims[slot].name.view()));
    // The result is dropped because saveAni reports a failure itself.
    if (chosen) g_anims[slot].saveAni(withExtension(*chosen, "ani"));
}

void CPropModelerAnim::OnRenameAnim() {
    list.openSelectedLabel();
}

void CPropModelerAnim::onEndLabelEdit(int row, std::string_view text) {
    const int slot = slotOf(list.record(row));
    // The name field is handed over by address. If the animation was cleared while its label was
    // open, the text is ignored.
    if (slot >= 0) renameRow(list, row, text, &g_anims[slot].name);
}
