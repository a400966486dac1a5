#include "character/CharacterNotices.h"

#include "foundation/EditorHooks.h"

void noticeMembersChanged() {
    editorHooks().markForRedraw(ViewWindow::skel);
}

void noticeMemberListChanged() {
    editorHooks().refreshPages(PageGroup::members);
}
