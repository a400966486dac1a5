/*
 * Owns the global member list and keeps it in step with the mesh editor. Members refer to mesh
 * vertices by index, so the functions called on mesh edits adjust or exchange those index lists
 * and rebuild each affected member. The posed character is rebuilt only when a member used the
 * model, while the list page is refreshed in either case.
 */
#include "character/MemberList.h"

#include <algorithm>
#include <utility>

#include "character/CharacterNotices.h"
#include "scene/SceneModel.h"

CmemberList g_members;
int32_t g_memberCounter = 0;

namespace {

// Runs the action on every member of that model; true when there was one.
template <class Action>
bool forMembersOf(const CsceneModel& model, Action action) {
    bool any = false;
    for (Cmember& member : g_members) {
        if (member.sourceModel != &model) continue;
        action(member);
        any = true;
    }
    return any;
}

}  // namespace

Cmember& appendMember(std::unique_ptr<Cmember> member) {
    return g_members.pushBack(std::move(member));
}

bool deleteMember(const Cmember* member) {
    return g_members.remove(member);
}

Cmember* findMember(std::string_view name) {
    return g_members.findNamed(name);
}

void rebuildAllMembers() {
    for (Cmember& member : g_members) member.build();
}

void freeAllMembers() {
    g_members.clear();
}

void membersOnObjectDeleted(const CsceneObject& object) {
    // The indices and the geometry already copied stay; a later build without a source clears that
    // geometry.
    for (Cmember& member : g_members)
        if (static_cast<const CsceneObject*>(member.sourceModel) == &object)
            member.sourceModel = nullptr;
}

void membersOnVertexDeleted(const CsceneModel& model, int32_t v) {
    const bool changed = forMembersOf(model, [&](Cmember& member) {
        std::vector<int32_t>& indices = member.indices;
        // Erasing must come before the shift: with v = 5, {2, 5, 6} becomes {2, 6}, then {2, 5}.
        // Shifting first would turn 6 into 5 and erase it too.
        std::erase(indices, v);
        for (int32_t& index : indices)
            if (index > v) --index;
        if (indices.empty()) std::vector<int32_t>().swap(indices);
        member.build();
    });
    if (changed) noticeMembersChanged();
    noticeMemberListChanged();
}

void membersSaveUndo(const CsceneModel& model) {
    forMembersOf(model, [](Cmember& member) { member.savedIndices = member.indices; });
}

void membersSwapUndo(const CsceneModel& model) {
    const bool changed = forMembersOf(model, [](Cmember& member) {
        // A second call brings the first state back. membersSaveUndo must have run before, since
        // an empty saved list would empty the member.
        member.indices.swap(member.savedIndices);
        member.build();
    });
    if (changed) noticeMembersChanged();
    noticeMemberListChanged();
}

void membersDropUndo(const CsceneModel& model) {
    forMembersOf(model, [](Cmember& member) { std::vector<int32_t>().swap(member.savedIndices); });
}
