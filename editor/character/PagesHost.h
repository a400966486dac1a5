#pragma once

// Installs the editor's side of the character pages: the edit mode, the new-skeleton and
// new-animation dialogs, the file dialogs and the Skel window's place.
void installCharacterPagesHost();
