#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "platform/TextContext.h"

CroomMode g_roomMode;
CmodelerMode g_modelerMode;

void CmodelerMode::onRButtonDblClk(int, int) {
    g_curMode = &g_roomMode;
}

void CmodelerMode::drawOverlay(platform::TextContext& dc) {
    dc.setTextColour(255, 255, 255);
    dc.textOut(2, 2,
               "[Modeler] Model editing is not built yet: right double-click returns to "
               "the room.");
}
