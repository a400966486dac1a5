#include "editor/InputHook.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"

namespace {

// Keeps nothing and is ready before any constructor runs: the room mode's reset, at its
// construction, already forgets the modifiers through it.
constinit ChookInputRecord s_inputRecord;

}  // namespace

// The room mode hands model editing to the modeler mode.
CroomMode g_roomMode(g_modelerMode, s_inputRecord);
CmodelerMode g_modelerMode;

Cvector3 g_focusPoint;
