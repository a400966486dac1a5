/*
 * Passes character data changes on to the scene, rebuilding the posed character before marking its
 * view for redraw.
 */
#include "character/CharacterNotices.h"

#include "scene/RoomCharacters.h"
#include "scene/Scene.h"

void noticeMembersChanged() {
    g_scene.roomCharacters().rebuildPosedCharacter();
    g_scene.host().markForRedraw(ViewWindow::skel);
}

void noticeMemberListChanged() {
    g_scene.host().refreshPages(PageGroup::members);
}
