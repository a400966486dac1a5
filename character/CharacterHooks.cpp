/*
 * Forwards each editor hook to one function of the member list with its arguments unchanged. The
 * hooks keep no state here, so calling order matters only to those functions.
 */
#include "character/CharacterHooks.h"

#include "character/MemberList.h"

void CcharacterHooks::rebuildMembers() {
    rebuildAllMembers();
}

void CcharacterHooks::objectDeleted(const CsceneObject& object) {
    membersOnObjectDeleted(object);
}

void CcharacterHooks::memberVertexDeleted(const CsceneModel& model, int v) {
    membersOnVertexDeleted(model, v);
}

void CcharacterHooks::saveMemberUndo(const CsceneModel& model) {
    membersSaveUndo(model);
}

void CcharacterHooks::swapMemberUndo(const CsceneModel& model) {
    membersSwapUndo(model);
}

void CcharacterHooks::dropMemberUndo(const CsceneModel& model) {
    membersDropUndo(model);
}
