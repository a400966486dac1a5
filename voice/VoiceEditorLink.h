#pragma once

#include "editor/VoiceLink.h"

// The voice commands as the editor reaches them, to be handed to it at its making: "-vocal" starts
// them with the PocketSphinx engine and the main window's commands reach them. The first call
// also makes sure that a program ending through exit() ends their session first.
CvoiceLink& voiceCommands();
