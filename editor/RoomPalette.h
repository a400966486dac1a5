#pragma once

// The room palette's buttons: each acts only in the room mode, choosing its tools.
void runRoomPaletteCommand(int id);
// The buttons that choose a tool ("Instance" and "Select texture" do nothing).
bool isRoomPaletteTool(int id);
