#pragma once

// What the editor learns when the character data changes under it.

// Members changed: the posed character is built again and the Skel window redrawn.
void noticeMembersChanged();
// The member page's list shows the members again.
void noticeMemberListChanged();
