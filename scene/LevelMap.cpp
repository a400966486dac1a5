/*
 * Lays out a random level on a square grid and turns it into blocks. generate places a first room,
 * and placeRoom and placeNeighbour then call each other to spread rooms and corridors from it
 * until nothing more fits. Afterwards markOutside separates the wall cells from the unused ones
 * and growRooms thins double walls, in that order. The layout depends on the exact sequence of
 * draws, so adding, dropping or reordering a draw changes the levels. buildBlocks only reads the
 * finished map.
 */
#include "scene/LevelMap.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/Random.h"
#include "scene/BlockCell.h"

namespace {

// Rooms stay off the border cells, so the one-cell margin that fits examines is still on the map.
constexpr int32_t kFirstBound = 1, kLastBound = ClevelMap::kSide - 2;
// The largest value expected from a draw. Scaling by (draw * n) / kRandMax gives 0..n, with n
// itself only for a draw of 32767.
constexpr int kRandMax = 32767;

bool isRoomValue(int32_t v) {
    return v >= 1 && v <= 255;
}

using MapCopy = int32_t[ClevelMap::kSide][ClevelMap::kSide];

int32_t copyAt(const MapCopy& copy, int row, int column) {
    if (row < 0 || row >= ClevelMap::kSide || column < 0 || column >= ClevelMap::kSide) return 0;
    return copy[row][column];
}

// True when every cell of the rows and columns (inclusive) is empty or off the map.
bool allEmpty(const MapCopy& copy, int r0, int c0, int r1, int c1) {
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (copyAt(copy, r, c) != 0) return false;
    return true;
}

}  // namespace

void ClevelMap::reset() {
    corridorChance = 50;
    extraLength = 5;
    std::memset(map, 0, sizeof map);
    std::fill(std::begin(rooms), std::end(rooms), ClevelRoom{});
    roomCount = 0;
}

int ClevelMap::draw() {
    return source_ ? source_->draw() : randomNext();
}

int32_t ClevelMap::at(int row, int column) const {
    return copyAt(map, row, column);
}

bool ClevelMap::isFloor(int row, int column) const {
    const int32_t v = at(row, column);
    return v != EMPTY && v != OUTSIDE;
}

int32_t ClevelMap::floorHeight(int32_t value) const {
    // Doors have no record: they stand at the rooms' height, 0.
    if (!isRoomValue(value) || value > roomCount) return 0;
    return rooms[value - 1].height;
}

void ClevelMap::generate(int32_t corridorPercent, int32_t extraBlocks) {
    corridorChance = corridorPercent;
    extraLength = extraBlocks;
    // Records of an earlier level stay in the table; roomCount decides which ones count.
    roomCount = 0;
    std::memset(map, 0, sizeof map);
    // The first room is 9 x 9 cells, large enough for buildInside. The depth of 1000 falls by one
    // with each neighbour.
    placeRoom(1000, ClevelRoom::ROOM, 20, 20, 28, 28);
    markOutside();
    growRooms();
}

bool ClevelMap::fits(int32_t r0, int32_t c0, int32_t r1, int32_t c1) const {
    for (int32_t bound : {r0, c0, r1, c1})
        if (bound < kFirstBound || bound > kLastBound) return false;
    // A negative extra length can turn the bounds around: a new room is 4 + L cells long, so L =
    // -4 leaves none and is refused here.
    if (r0 > r1 || c0 > c1) return false;
    // The margin around the room must be empty too, which leaves at least one cell of wall between
    // rooms.
    for (int32_t r = r0 - 1; r <= r1 + 1; ++r)
        for (int32_t c = c0 - 1; c <= c1 + 1; ++c)
            if (map[r][c] != EMPTY) return false;
    return true;
}

void ClevelMap::fill(int32_t r0, int32_t c0, int32_t r1, int32_t c1, int32_t value) {
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) map[r][c] = value;
}

bool ClevelMap::placeRoom(int32_t depth, int32_t kind, int32_t r0, int32_t c0, int32_t r1,
                          int32_t c1) {
    // A full table refuses like a room that does not fit: nothing is written past it.
    if (depth < 1 || !fits(r0, c0, r1, c1) || roomCount >= kMaxRooms) return false;
    // Map values are the record's index plus one, since 0 means empty. The count rises before the
    // recursion, so that the next room gets its own number.
    const int32_t value = roomCount + 1;
    fill(r0, c0, r1, c1, value);
    rooms[roomCount] = ClevelRoom{kind, 0, r0, c0, r1, c1};
    ++roomCount;
    draw();  // drawn and not used: it keeps the sequence of levels

    // From 7 cells a side on, the inner room, which lies two cells in, is at least 3 x 3. This
    // runs before the neighbours are placed.
    if (r1 - r0 + 1 >= 7 && c1 - c0 + 1 >= 7) buildInside(r0, c0, r1, c1);

    // The four directions in random order, each whole (its recursion included) before the next.
    bool tried[4] = {};
    for (int n = 0; n < 4; ++n) {
        int direction;
        do direction = draw() & 3;
        while (tried[direction]);
        tried[direction] = true;
        placeNeighbour(depth, direction, value, r0, c0, r1, c1);
    }
    return true;
}

void ClevelMap::buildInside(int32_t r0, int32_t c0, int32_t r1, int32_t c1) {
    // Draws up to 16383 go on to hollow out the room; from 16384 on the division gives at least 1
    // and it stays solid.
    if ((draw() * 2) / kRandMax != 0) return;
    const int ring = draw();
    fill(r0 + 1, c0 + 1, r1 - 1, c1 - 1, EMPTY);
    // Draws from 10158 on give 31 or more and leave just a ring of floor, one cell wide, around
    // the emptied middle.
    if ((ring * 100) / kRandMax > 30) return;
    // Depth 1 lets the inner room be placed, while its neighbours get depth 0 and are refused.
    if (!placeRoom(1, ClevelRoom::INNER_ROOM, r0 + 2, c0 + 2, r1 - 2, c1 - 2)) return;
    const int doors = (draw() * 2) / kRandMax + 1;
    for (int n = 0; n < doors; ++n) {
        // For a room over 20..28 the inner room covers 22..26, so a door in row 27, column 24
        // joins it to the ring at row 28.
        const int32_t midRow = (r0 + r1) / 2, midColumn = (c0 + c1) / 2;
        switch ((draw() * 3) / kRandMax) {
            case 0:
                map[r1 - 1][midColumn] = DOOR;
                break;
            case 1:
                map[r0 + 1][midColumn] = DOOR;
                break;
            case 2:
                map[midRow][c0 + 1] = DOOR;
                break;
            default:
                map[midRow][c1 - 1] = DOOR;
                break;
        }
    }
}

void ClevelMap::placeNeighbour(int32_t depth, int direction, int32_t value, int32_t r0, int32_t c0,
                               int32_t r1, int32_t c1) {
    // These draws are made even if the neighbour is later refused. A corridor takes one draw fewer
    // than a room.
    const int length = draw();
    const bool corridor = (draw() * 100) / kRandMax <= corridorChance;
    const int32_t extra = corridor ? 0 : draw() / kRandMax;
    // Far beyond the map either way: keeps the bounds below in range for any parameter.
    const int64_t l = std::clamp<int64_t>((int64_t(length) * extraLength) / kRandMax, -1000, 1000);
    const auto L = static_cast<int32_t>(l);

    int32_t nr0, nc0, nr1, nc1, doorRow, doorColumn;
    // Directions 0 and 1 lead to lower and higher rows, 2 and 3 to lower and higher columns. From
    // a first room over 20..28, a corridor in direction 0 with L = 2 covers rows 13..18 of column
    // 24, and its door cell is row 19.
    if (direction <= 1) {
        const int32_t middle = (c0 + c1) / 2;
        nc0 = corridor ? middle : c0;
        nc1 = corridor ? middle : c1 + extra;
        if (direction == 0) {
            nr0 = r0 - 5 - L, nr1 = r0 - 2, doorRow = r0 - 1;
        } else {
            nr0 = r1 + 2, nr1 = r1 + 5 + L, doorRow = r1 + 1;
        }
        doorColumn = (nc0 + nc1) / 2;
    } else {
        const int32_t middle = (r0 + r1) / 2;
        nr0 = corridor ? middle : r0;
        nr1 = corridor ? middle : r1 + extra;
        if (direction == 2) {
            nc0 = c0 - 5 - L, nc1 = c0 - 2, doorColumn = c0 - 1;
        } else {
            nc0 = c1 + 2, nc1 = c1 + 5 + L, doorColumn = c1 + 1;
        }
        doorRow = (nr0 + nr1) / 2;
    }
    // A corridor opens without a door: the gap cell takes the number of the room it starts from.
    const int32_t kind = corridor ? ClevelRoom::CORRIDOR : ClevelRoom::ROOM;
    // The door cell lies in the one-cell gap, which the placement found inside the map.
    if (placeRoom(depth - 1, kind, nr0, nc0, nr1, nc1))
        map[doorRow][doorColumn] = corridor ? value : DOOR;
}

void ClevelMap::markOutside() {
    // Tests read the copy, because a cell just marked would count as filled and keep its
    // neighbours from being marked. Empty cells that touch a room, corridor or door remain empty
    // and can become walls.
    MapCopy before;
    std::memcpy(before, map, sizeof map);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            if (before[r][c] == EMPTY && allEmpty(before, r - 1, c - 1, r + 1, c + 1))
                map[r][c] = OUTSIDE;
}

void ClevelMap::growRooms() {
    // Outside cells count as filled, so a room grows only into a gap of two empty rows with
    // something beyond. With rooms ending at row 10 and starting at row 13, row 12 is filled and
    // row 11 stays as the wall. The copy stops a new cell from growing again in the same pass.
    MapCopy before;
    std::memcpy(before, map, sizeof map);
    for (int r = 2; r <= kLastBound; ++r)
        for (int c = 1; c <= kLastBound; ++c)
            if (isRoomValue(before[r][c]) && allEmpty(before, r - 2, c - 1, r - 1, c + 1))
                map[r - 1][c] = before[r][c];
    // Copied afresh so that the column pass sees the cells added by the row pass.
    std::memcpy(before, map, sizeof map);
    for (int r = 1; r <= kLastBound; ++r)
        for (int c = 2; c <= kLastBound; ++c)
            if (isRoomValue(before[r][c]) && allEmpty(before, r - 1, c - 2, r + 1, c - 1))
                map[r][c - 1] = before[r][c];
}

void ClevelMap::buildBlocks(ClevelBlockSink& sink) const {
    constexpr int kCentre = kSide / 2;
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            // Rows run along x and columns along z, with cell kSide / 2 at the origin.
            const float x = float((r - kCentre) * kCellSize), z = float((c - kCentre) * kCellSize);
            const int32_t v = map[r][c];
            if (v == EMPTY) {
                // Walls from the lowest to the highest room floor around, none away from rooms.
                int64_t low = 1000, high = 0;
                bool found = false;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int32_t n = at(r + dr, c + dc);
                        if (!isRoomValue(n)) continue;
                        const int64_t h = floorHeight(n);
                        low = found ? std::min(low, h) : h;
                        high = found ? std::max(high, h) : h;
                        found = true;
                    }
                // Floors at 0 and 2 give blocks at levels 0, 1 and 2. If no room was found, the
                // range 1000 to 0 is empty and nothing is added.
                for (int64_t k = low; k <= high; ++k)
                    sink.addBlock(x, float(k * kCellSize), z, CblockCell::WALL | CblockCell::FLOOR);
            } else if (v != OUTSIDE) {
                sink.addBlock(x, float(int64_t(floorHeight(v)) * kCellSize), z, CblockCell::FLOOR);
            }
            // Reported for every cell, including those that add no block.
            sink.cellDone();
        }
    }
}
