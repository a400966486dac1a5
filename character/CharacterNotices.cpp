#include "character/CharacterNotices.h"

#include "foundation/EditorHooks.h"

void noticeMembersChanged() {
    CeditorHooks& hooks = editorHooks();
    hooks.rebuildPosedCharacter();
    hooks.markForRedraw(ViewWindow::skel);
}

void noticeMemberListChanged() {
    editorHooks().refreshPages(PageGroup::members);
}
