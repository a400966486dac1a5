#pragma once

// Connects the voice commands to the editor: installed before start-up, so that "-vocal" starts
// them with the PocketSphinx engine and the main window's commands reach them.
void installVoiceCommands();
