#pragma once

// Installs the editor's answers to the scene's and the engine's calls upward (page refreshes,
// redraw marks, titles, the new-object dialog, the room mode) with the character lists behind them.
void installEditorHooks();
void removeEditorHooks();
