#include "editor/RoomPalette.h"

void runRoomPaletteCommand(int id) {
    (void)id;
}
