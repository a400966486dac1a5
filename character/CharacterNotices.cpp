#include "character/CharacterNotices.h"

#include "scene/RoomCharacters.h"
#include "scene/SceneHost.h"

void noticeMembersChanged() {
    roomCharacters().rebuildPosedCharacter();
    sceneHost().markForRedraw(ViewWindow::skel);
}

void noticeMemberListChanged() {
    sceneHost().refreshPages(PageGroup::members);
}
