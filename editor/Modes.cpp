#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "foundation/InputState.h"

CroomMode g_roomMode;
CmodelerMode g_modelerMode;

void CroomMode::clearTools() {
    g_shiftHeld = 0;
    g_ctrlHeld = 0;
}
