#pragma once

class CcharacterPagesHost;

// The editor's side of the character pages, handed to each page as its view is made: the edit
// mode, the new-skeleton and new-animation dialogs, the file dialogs and the Skel window's place.
CcharacterPagesHost& editorPagesHost();
