/*
 * Ties the members and the posed character to one scene's events. install() registers this object
 * with the scene in three roles, and the scene then calls the overrides, which hand each event to
 * the member functions, g_skelInstance or the active skeleton name. remove(), which the destructor
 * also runs, uses the stored scene pointer, so the scene must outlive the installation.
 */
#include "character/MemberUpkeep.h"

#include "character/MemberList.h"
#include "character/SkelInstance.h"
#include "character/SkelWindowLink.h"
#include "scene/Scene.h"

CmemberUpkeep::~CmemberUpkeep() {
    remove();
}

void CmemberUpkeep::install(Cscene& scene) {
    scene_ = &scene;
    scene.setMeshEditWatcher(this);
    scene.setObjectDeletionWatcher(this);
    scene.setRoomCharacters(this);
}

void CmemberUpkeep::remove() {
    if (scene_) {
        // Each role is given up only while this object still holds it, so a watcher set since then
        // keeps its place.
        if (&scene_->meshEditWatcher() == this) scene_->setMeshEditWatcher(nullptr);
        if (&scene_->objectDeletionWatcher() == this) scene_->setObjectDeletionWatcher(nullptr);
        if (&scene_->roomCharacters() == this) scene_->setRoomCharacters(nullptr);
    }
    scene_ = nullptr;
}

void CmemberUpkeep::vertexDeleted(const CsceneModel& model, int v) {
    membersOnVertexDeleted(model, v);
}

void CmemberUpkeep::undoSaved(const CsceneModel& model) {
    membersSaveUndo(model);
}

void CmemberUpkeep::undoSwapped(const CsceneModel& model) {
    membersSwapUndo(model);
}

void CmemberUpkeep::undoDropped(const CsceneModel& model) {
    membersDropUndo(model);
}

void CmemberUpkeep::objectDeleted(const CsceneObject& object) {
    membersOnObjectDeleted(object);
}

void CmemberUpkeep::rebuildMembers() {
    rebuildAllMembers();
}

void CmemberUpkeep::rebuildPosedCharacter() {
    g_skelInstance.rebuild();
}

void CmemberUpkeep::emptyPosedCharacter() {
    g_skelInstance.clear();
}

void CmemberUpkeep::leaveAnimation() {
    g_skelInstance.windowLink().leaveAnim();
}

void CmemberUpkeep::clearActiveSkeleton() {
    g_activeSkelName.set("");
}
