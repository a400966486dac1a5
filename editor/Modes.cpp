#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"

// The room mode hands model editing to the modeler mode.
CroomMode g_roomMode(g_modelerMode);
CmodelerMode g_modelerMode;

Cvector3 g_focusPoint;
