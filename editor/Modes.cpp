#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"

CroomMode g_roomMode;
CmodelerMode g_modelerMode;

Cvector3 g_focusPoint;
