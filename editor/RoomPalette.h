#pragma once

// The room palette's buttons: each acts only in the room mode, choosing its tools.
void runRoomPaletteCommand(int id);
// The buttons that choose a tool ("Instance" and "Select texture" do nothing).
bool isRoomPaletteTool(int id);

// Shows the palette's "Caméra" button pressed, as the room mode does when a one-shot tool is done;
// its command does not run.
void pressRoomCameraButton();
