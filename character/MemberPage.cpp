// The Member page's buttons and list.
#include "character/MemberPage.h"

#include <algorithm>
#include <string>

#include "character/CharacterPagesHost.h"
#include "character/MemberList.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

const char* const kMsgNotModelerMode = "Pour attribuer des points, passez d'abord en mode Edition.";
const char* const kMsgAutoblock = "Erreur:Attribution des points d'un autoblock ill\xe9gale.";
// A hex escape swallows every hex digit that follows it, so the literal is split wherever the next
// letter is c or e.
const char* const kMsgNoMemberChosen =
    "\"Aucune pi\xe8"
    "ce n'est s\xe9lectionn\xe9"
    "e. Choisissez une pi\xe8"
    "ce dans la liste et "
    "re-cliquez sur le bouton.\"";
const char* const kMsgOtherSource =
    "Le block en cours d'\xe9"
    "dition n'est pas le m\xea"
    "me que celui qui a servit \xe0 "
    "l'attribution initiale des points. ";

namespace {

constexpr const char* kMsgIndicesOutside =
    "Les points de cette pi\xe8"
    "ce ne sont plus dans le block en cours d'\xe9"
    "dition.";

CsceneModel* currentModel() {
    return instanceModel(g_scene.current);
}

bool isAutoblock(const CsceneModel& model) {
    // substr on an empty name gives an empty string, so an unnamed model is not an autoblock and
    // nothing is read out of range.
    return model.nameView().substr(0, 1) == "!";
}

// The cell order is name, source name, vertex count; showRow relies on it when it updates cells 1
// and 2.
std::vector<std::string> rowCells(const Cmember& member) {
    return {std::string(member.name.view()), std::string(member.sourceName.view()),
            std::to_string(member.vertexCount())};
}

}  // namespace

Cmember* CPropModelerMember::selectedMember() const {
    auto* member = static_cast<const Cmember*>(list.record(list.selected()));
    // A row may outlive its record (a load while the page was not refreshed).
    return member && g_members.contains(member) ? const_cast<Cmember*>(member) : nullptr;
}

// Gathers the current model and the selected member, testing the model, the mode, the optional
// autoblock rule and the selection in that order. The first failure ends it with an empty result,
// silently when there is no model and with a message otherwise. Model and member are set together
// or not at all, so callers need to test only the member.
CPropModelerMember::Checked CPropModelerMember::memberCheck(bool autoblockTest) const {
    CsceneModel* model = currentModel();
    if (!model) return {};
    if (!host.get().modelerModeActive()) {
        platform::showMessage(kMsgNotModelerMode);
        return {};
    }
    if (autoblockTest && isAutoblock(*model)) {
        platform::showMessage(kMsgAutoblock);
        return {};
    }
    Cmember* member = selectedMember();
    if (!member) {
        platform::showMessage(kMsgNoMemberChosen);
        return {};
    }
    return {model, member};
}

void CPropModelerMember::onCreate() {
    // Must be set first: refreshList does nothing while the page has no window.
    hasWindow = true;
    refreshList();
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::refresh() {
    if (!hasWindow) return;
    refreshList();
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::refreshList() {
    if (!hasWindow) return;
    list.clear();
    // Each row carries the member's address as its record, which selectedMember and onEndLabelEdit
    // check against g_members before using it.
    for (const Cmember& member : g_members) list.addRow(rowCells(member), &member);
    list.focus();
}

void CPropModelerMember::showRow(int row, const Cmember& member) {
    const std::vector<std::string> cells = rowCells(member);
    list.setCell(row, 1, cells[1]);
    list.setCell(row, 2, cells[2]);
}

void CPropModelerMember::OnAddMember() {
    CsceneModel* model = currentModel();
    if (!model) return;
    if (!host.get().modelerModeActive()) {
        platform::showMessage(kMsgNotModelerMode);
        return;
    }
    if (isAutoblock(*model)) return;
    auto member = std::make_unique<Cmember>();
    // The number is taken only once the tests above have passed: a counter of 3 names the member
    // "pièce 3" and becomes 4.
    member->name.set(
        "pi\xe8"
        "ce " +
        std::to_string(g_memberCounter++));
    member->sourceModel = model;
    member->sourceName.set(model->nameView());
    member->pivot = model->anchor;
    member->build();
    member->point2 = model->anchor;
    member->build();
    // With nothing picked, the member is still added, with a vertex count of 0, and OnAssignPoints
    // can fill it later.
    if (g_vertexSelectionCount > 0) {
        member->indices.assign(g_vertexSelection, g_vertexSelection + g_vertexSelectionCount);
        member->build();
    }
    Cmember& added = appendMember(std::move(member));
    const int row = list.addRow(rowCells(added), &added);
    list.showAdded(row, true);
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::OnAssignPoints() {
    const Checked c = memberCheck(true);
    if (!c.member) return;
    // The source must be set before build, which reads its vertices and faces through this
    // pointer. The picked vertices replace the old list, so an empty selection empties the member,
    // while its pivot stays as it was.
    c.member->sourceModel = c.model;
    c.member->sourceName.set(c.model->nameView());
    c.member->indices.assign(g_vertexSelection, g_vertexSelection + g_vertexSelectionCount);
    c.member->build();
    rebuildCharacterAndRedraw();
    showRow(list.selected(), *c.member);
    list.focus();
}

void CPropModelerMember::OnGetPoints() {
    const Checked c = memberCheck(false);
    if (!c.member) return;
    // The indices mean something only in the mesh they were picked from, so another model's
    // selection is not filled with them.
    if (c.member->sourceModel != c.model) {
        platform::showMessage(kMsgOtherSource);
        list.focus();
        return;
    }
    const int32_t vertexCount = c.model->mesh.vertexCount;
    const std::vector<int32_t>& indices = c.member->indices;
    // One bad index refuses the whole list before the selection is touched. In a mesh of 10
    // vertices, 0 to 9 pass and 10 does not.
    if (std::any_of(indices.begin(), indices.end(),
                    [&](int32_t v) { return v < 0 || v >= vertexCount; })) {
        platform::showMessage(kMsgIndicesOutside);
        list.focus();
        return;
    }
    // The selection holds kMaxPicks entries.
    const size_t n = std::min(indices.size(), size_t(kMaxPicks));
    // A member with more indices than the selection can hold loads only its first kMaxPicks, in
    // picking order.
    std::copy(indices.begin(), indices.begin() + ptrdiff_t(n), g_vertexSelection);
    g_vertexSelectionCount = int32_t(n);
    c.model->anchor = c.member->pivot;
    list.focus();
}

void CPropModelerMember::OnDeleteMember() {
    if (list.selected() < 0) {
        platform::showMessage(kMsgNoMemberChosen);
        return;
    }
    // The character keeps the parts it was built with until its next rebuild: they hold copies,
    // never the member.
    if (Cmember* member = selectedMember()) {
        deleteMember(member);
        // refresh would also rebuild the character; only the rows need to change here.
        refreshList();
        return;
    }
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::OnRename() {
    // Changes no name itself; onEndLabelEdit applies the text.
    list.openSelectedLabel();
}

void CPropModelerMember::OnSetPivot() {
    const Checked c = memberCheck(true);
    if (!c.member) return;
    if (c.member->sourceModel) {
        // The anchor is that of the member's own source, which may differ from the current model,
        // so the pivot stays in the coordinates of the mesh being copied.
        c.member->pivot = c.member->sourceModel->anchor;
        // The vertex copies are relative to the pivot: a vertex at x = 5 is stored as 3 for a
        // pivot at x = 2, so moving the pivot means copying again.
        c.member->build();
    }
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::OnSetPoint(int point) {
    const Checked c = memberCheck(true);
    if (!c.member) return;
    // Any value other than 2 selects point3. No build is needed, since build uses the pivot but
    // neither of these points.
    if (c.member->sourceModel)
        (point == 2 ? c.member->point2 : c.member->point3) = c.member->sourceModel->anchor;
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::OnGetPoint(int point) {
    const Checked c = memberCheck(false);
    if (!c.member) return;
    if (c.member->sourceModel != c.model) {
        platform::showMessage(kMsgOtherSource);
        return;
    }
    // Moves the model's anchor onto the stored point; the member itself is unchanged.
    c.model->anchor = point == 2 ? c.member->point2 : c.member->point3;
}

void CPropModelerMember::OnSetSlot(int slot) {
    const Checked c = memberCheck(true);
    if (!c.member || slot < 1 || slot > kMemberSlotCount) return;
    // Slots are numbered from 1 to kMemberSlotCount, so slot 8 is stored at index 7; numbers
    // outside that range were turned away above.
    c.member->slots[slot - 1] = c.model->anchor;
    rebuildCharacterAndRedraw();
}

void CPropModelerMember::OnGetSlot(int slot) {
    const Checked c = memberCheck(true);
    if (!c.member || slot < 1 || slot > kMemberSlotCount) return;
    c.model->anchor = c.member->slots[slot - 1];
}

void CPropModelerMember::onEndLabelEdit(int row, std::string_view text) {
    auto* member = const_cast<Cmember*>(static_cast<const Cmember*>(list.record(row)));
    // The record is compared by address only, so a row whose member has been freed is dropped
    // before its name is touched.
    if (!g_members.contains(member)) return;
    // The character is rebuilt only when renameRow reports success.
    if (renameRow(list, row, text, &member->name)) rebuildCharacterAndRedraw();
}
