#pragma once

// Installs the editor's answers to what the scene and the character data tell it (page refreshes,
// redraw marks, titles, the new-object dialog, the room mode, the Texture window's bank, deleted
// objects) with the members' upkeep behind them.
void installEditorHost();
void removeEditorHost();
