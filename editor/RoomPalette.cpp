/*
 * Turns a room palette button into tool state on the room mode. Both functions search the same
 * table, so a button with no row there is no tool and its command changes nothing.
 */
#include "editor/RoomPalette.h"

#include "editor/CommandIds.h"
#include "editor/InputState.h"
#include "editor/RoomMode.h"
#include "scene/BlockCell.h"

namespace {

// What a button chooses: a tool slot, side bits, and the keys it emulates as held.
struct PaletteTool {
    int id;
    int slot;
    int32_t sides;
    bool shift;
    bool ctrl;
};

constexpr PaletteTool kPaletteTools[] = {
    {ID_ROOM_CAMERA, 0, 0, false, false},
    {ID_ROOM_SELECT_CUBE, CroomMode::SELECT_SIDE, 0, false, false},
    {ID_ROOM_ADD_CUBE, 0, 0, true, false},
    {ID_ROOM_MOVE_CUBE, 0, 0, false, true},
    {ID_ROOM_SET_FLOOR, CroomMode::SIDES, CblockCell::FLOOR, false, false},
    {ID_ROOM_SET_WALL, CroomMode::SIDES, CblockCell::WALL, false, false},
    {ID_ROOM_SET_CEILING, CroomMode::SIDES, CblockCell::CEILING, false, false},
    {ID_ROOM_CLEAR_AUTOBLOCK, CroomMode::CLEAR_CUBE, 0, false, false},
    {ID_ROOM_CLEAR_FLOOR, CroomMode::SIDES, CblockCell::FLOOR, true, false},
    {ID_ROOM_CLEAR_WALL, CroomMode::SIDES, CblockCell::WALL, true, false},
    {ID_ROOM_CLEAR_CEILING, CroomMode::SIDES, CblockCell::CEILING, true, false},
};

}  // namespace

bool isRoomPaletteTool(int id) {
    for (const PaletteTool& tool : kPaletteTools)
        if (tool.id == id) return true;
    return false;
}

void runRoomPaletteCommand(int id) {
    if (g_curMode != &g_roomMode) return;
    for (const PaletteTool& tool : kPaletteTools) {
        if (tool.id != id) continue;
        // Has to run first: the steps below only add to the state it leaves, sideMask by OR.
        g_roomMode.clearTools();
        // Slot 0 means no tool slot is set: the ID_ROOM_ADD_CUBE row, for one, only raises
        // g_shiftHeld.
        if (tool.slot) g_roomMode.setTool(tool.slot, CroomMode::PALETTE);
        g_roomMode.sideMask |= tool.sides;
        // A false field writes nothing, so the flag keeps whatever value it had after clearTools.
        if (tool.shift) g_shiftHeld = 1;
        if (tool.ctrl) g_ctrlHeld = 1;
        return;
    }
}
