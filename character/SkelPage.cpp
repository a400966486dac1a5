// The Skel page's buttons and lists.
#include "character/SkelPage.h"

#include <string>
#include <vector>

#include "character/Anim.h"
#include "character/CharacterPagesHost.h"
#include "character/MemberList.h"
#include "character/Model.h"
#include "character/SkelDef.h"
#include "character/SkelInstance.h"
#include "character/SkelWindowLink.h"
#include "scene/SafeFileName.h"
#include "scene/Scene.h"

// Couples three lists, so that the selected skeleton fills the node list and the selected node
// says which member name a click on the member list changes. Rows carry raw pointers to
// definitions, to name fields inside them and to members; the handlers check these against the
// live containers before using what they point to. Edits go straight into the definition, while
// the character on screen follows g_activeSkelName, which OnActivate sets before rebuilding.
const char* const CPropModelerSkel::kNoMember = "[Aucun]";

namespace {

// Turns a row's record back into a definition, or null when g_skelDefs no longer holds it, so a
// row that outlived its definition does no harm. The cast drops the const that the list puts on
// its records.
CskelDef* listedSkel(const void* record) {
    auto* definition = const_cast<CskelDef*>(static_cast<const CskelDef*>(record));
    return g_skelDefs.contains(definition) ? definition : nullptr;
}

std::vector<std::string> skelCells(const CskelDef& definition) {
    return {std::string(definition.name.view()), std::string(definition.model.view())};
}

void refreshAnims() {
    g_scene.host().refreshPages(PageGroup::animations);
}

}  // namespace

// The flag has to be set first: without it the refreshes return at once and the lists stay empty.
void CPropModelerSkel::onCreate() {
    hasWindow = true;
    refreshSkelList();
    refreshMemberList();
}

void CPropModelerSkel::onActivate() {
    refreshSkelList();
    refreshMemberList();
}

void CPropModelerSkel::refresh() {
    refreshMemberList();
}

void CPropModelerSkel::refreshSkelList() {
    if (!hasWindow) return;
    skelList.clear();
    // Each row is selected as it is added, so the last definition in g_skelDefs ends up selected
    // wherever sorting puts it; the earlier selection is not kept.
    for (const CskelDef& definition : g_skelDefs)
        skelList.select(skelList.addRow(skelCells(definition), &definition));
    refreshNodeList();
}

CskelDef* CPropModelerSkel::selectedSkel() const {
    return listedSkel(skelList.record(skelList.selected()));
}

// Clearing comes before the lookups, so with no selected definition or no model of that name the
// list is left empty rather than showing another skeleton's nodes.
void CPropModelerSkel::refreshNodeList() {
    if (!hasWindow) return;
    nodeList.clear();
    CskelDef* definition = selectedSkel();
    if (!definition) return;
    const Cmodel* model = findModel(definition->model.view());
    if (!model) return;
    for (int32_t i = 0; i < model->nodeCount() && i < kMaxModelNodes; ++i) {
        // A reference, not a copy: its address becomes the row's record, through which
        // OnMemberClick later writes the new name.
        const CcharacterName& member = definition->members[i];
        nodeList.addRow(
            {std::string(model->nodes[size_t(i)].name.view()), std::string(member.view())},
            &member);
    }
}

void CPropModelerSkel::refreshMemberList() {
    if (!hasWindow) return;
    memberList.clear();
    // The null record, not the text, marks this row as the choice of no member.
    memberList.addRow({kNoMember}, nullptr);
    for (const Cmember& member : g_members)
        memberList.addRow({std::string(member.name.view())}, &member);
}

// Only compares the stored address with each definition's members array before handing it out, so
// a row left from a removed definition gives null.
CcharacterName* CPropModelerSkel::selectedNodeField() const {
    auto* field = const_cast<CcharacterName*>(
        static_cast<const CcharacterName*>(nodeList.record(nodeList.selected())));
    if (!field) return nullptr;
    // The field lies in a listed definition's member names.
    for (CskelDef& definition : g_skelDefs)
        if (field >= definition.members && field < definition.members + kMaxModelNodes)
            return field;
    return nullptr;
}

void CPropModelerSkel::OnNewSkel() {
    const std::optional<std::string> chosen = host.get().askSkeletonModel();
    if (!chosen || chosen->empty()) return;
    CskelDef& definition = createSkelDef("new", *chosen);
    const int row = skelList.addRow(skelCells(definition), &definition);
    skelList.showAdded(row, true);
    refreshNodeList();
    refreshAnims();
}

void CPropModelerSkel::onSkelClick() {
    refreshNodeList();
}

// The part is looked up by node name in the built character, which may come from another skeleton
// than the selected one; without a match selectPart receives null.
void CPropModelerSkel::OnNodeClick() {
    const int node = nodeList.selected();
    if (node < 0) return;
    const std::string memberName = nodeList.cell(node, 1);
    memberList.select(memberList.findText(memberName.empty() ? kNoMember : memberName));
    g_skelInstance.windowLink().selectPart(g_skelInstance.findPart(nodeList.cell(node, 0)));
    g_skelInstance.windowLink().requestRedraw();
}

void CPropModelerSkel::OnMemberClick() {
    CcharacterName* field = selectedNodeField();
    const int memberRow = memberList.selected();
    // A missing selection must be ruled out here, because below a null record means clearing the
    // node's member.
    if (!field || memberRow < 0) return;
    const auto* member = static_cast<const Cmember*>(memberList.record(memberRow));
    if (member && !g_members.contains(member)) return;
    field->set(member ? member->name.view() : std::string_view());
    // The cell is filled from the field, so it shows the name as stored.
    nodeList.setCell(nodeList.selected(), 1, std::string(field->view()));
    rebuildCharacterAndRedraw();
}

// Makes the selected skeleton the active one, unlike onActivate, which only refills lists. The
// name must be set before rebuild, which reads it; with nothing selected it is emptied and the
// character becomes empty.
void CPropModelerSkel::OnActivate() {
    CskelWindowLink& window = g_skelInstance.windowLink();
    if (const CskelDef* definition = selectedSkel()) {
        g_activeSkelName = definition->name;
        const int editing = window.animationIndex();
        // The range test guards the index into g_anims. An animation made for a skeleton of
        // another name is left before the parts are rebuilt.
        if (editing >= 0 && editing < kMaxAnims && !(g_anims[editing].skeleton == g_activeSkelName))
            window.leaveAnim();
    } else {
        g_activeSkelName.set("");
    }
    g_skelInstance.rebuild();
    if (g_skelInstance.partCount > 0) window.reposeAtTime();
    window.requestRedraw();
}

void CPropModelerSkel::OnDeleteSkel() {
    CskelDef* definition = selectedSkel();
    if (!definition) return;
    // The selected definition itself, whatever others share its name.
    g_skelDefs.remove(definition);
    // The lists are refilled right after the removal, as their rows still point at the removed
    // definition and its name fields.
    refreshSkelList();
    refreshMemberList();
    refreshAnims();
    rebuildCharacterAndRedraw();
}

void CPropModelerSkel::OnRenameSkel() {
    skelList.openSelectedLabel();
}

// Activating first makes the export show the selected skeleton; the activation stays even if the
// file choice is cancelled. Version 1 writes 1.0, any other value 2.0.
void CPropModelerSkel::OnSaveSkel(int version) {
    OnActivate();
    if (g_skelInstance.partCount == 0) return;
    const std::optional<std::string> chosen =
        host.get().chooseExportFile(PageFileKind::skeleton, safeFileName(g_activeSkelName.view()));
    if (!chosen) return;
    const std::string path = withExtension(*chosen, "skl");
    if (version == 1)
        g_skelInstance.saveSkelV1(path);
    else
        g_skelInstance.saveSkelV2(path);
}

// Animations name their skeleton, so their pages are refreshed, but only when renameRow reports
// success.
void CPropModelerSkel::onEndLabelEdit(int row, std::string_view text) {
    CskelDef* definition = listedSkel(skelList.record(row));
    if (definition && renameRow(skelList, row, text, &definition->name)) refreshAnims();
}
