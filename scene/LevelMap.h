#pragma once

#include <cstdint>

// Where the level generator takes its random numbers (0..32767) from: the editor's shared
// generator unless a test hands it a scripted source.
class CdrawSource {
public:
    virtual ~CdrawSource() = default;
    virtual int draw() = 0;
};

// One placed room or corridor: its kind, its floor height in blocks and the inclusive bounds of
// its cells on the map.
struct ClevelRoom {
    enum : int32_t { CORRIDOR = 0, ROOM = 1, INNER_ROOM = 2 };

    int32_t kind = CORRIDOR;
    int32_t height = 0;
    int32_t firstRow = 0, firstColumn = 0;
    int32_t lastRow = 0, lastColumn = 0;

    friend bool operator==(const ClevelRoom&, const ClevelRoom&) = default;
};

// Receives the blocks a level map turns into, cell by cell (the scene's block grid, or a test's
// recorder).
class ClevelBlockSink {
public:
    virtual ~ClevelBlockSink() = default;
    virtual void addBlock(float x, float y, float z, int32_t bits) = 0;
    // One map cell has been handed over.
    virtual void cellDone() {}
};

// The random level generator's 48 x 48 map of rooms, corridors, doors, empty and outside cells,
// laid out by recursive placement from one first room in the middle. The order in which it
// draws random numbers is part of the sequence of levels that every run of the editor makes.
struct ClevelMap {
    static constexpr int kSide = 48;
    static constexpr int kCellCount = kSide * kSide;
    static constexpr int kMaxRooms = 128;
    // Map values besides 1..255, a room's record index + 1.
    static constexpr int32_t EMPTY = 0, OUTSIDE = 256, DOOR = 257;

    int32_t corridorChance = 50;     // percent
    int32_t extraLength = 5;         // most blocks a neighbour is longer than 4
    int32_t map[kSide][kSide] = {};  // [row][column]
    ClevelRoom rooms[kMaxRooms];
    int32_t roomCount = 0;

    ClevelMap() { reset(); }

    // The parameters back to their defaults, every cell empty, no room.
    void reset();

    // Lays out a new map with the corridor chance (percent) and the extra length.
    void generate(int32_t corridorPercent, int32_t extraBlocks);
    // Places one room or corridor over rows r0..r1 and columns c0..c1 and, recursively, its
    // neighbours. Fails without drawing when the depth is spent, the bounds leave 1..46, a cell
    // of the rectangle or its one-cell margin is taken, or the room table is full.
    bool placeRoom(int32_t depth, int32_t kind, int32_t r0, int32_t c0, int32_t r1, int32_t c1);
    // Every empty cell whose eight neighbours are empty (or off the map) becomes outside.
    void markOutside();
    // Widens rooms by one cell up, then by one cell left, where two free rows (columns) allow.
    void growRooms();

    // A cell's value, 0 off the map.
    int32_t at(int row, int column) const;
    // Inside the map and neither empty nor outside: a room, corridor or door cell.
    bool isFloor(int row, int column) const;
    // The floor height of a map value's room; 0 for a door or a value without a record.
    int32_t floorHeight(int32_t value) const;

    // The map as blocks, row by row: walls (with their floors) on the empty cells beside rooms,
    // floors on room, corridor and door cells. Cell (r, c) lies at x = (r - 24) * 512,
    // z = (c - 24) * 512.
    void buildBlocks(ClevelBlockSink& sink) const;

    // The draws come from the source from now on; null goes back to the shared generator.
    void setDrawSource(CdrawSource* source) { source_ = source; }

private:
    int draw();
    bool fits(int32_t r0, int32_t c0, int32_t r1, int32_t c1) const;
    void fill(int32_t r0, int32_t c0, int32_t r1, int32_t c1, int32_t value);
    // The inner structure of a room of at least 7 x 7: maybe a ring, maybe with an inner room.
    void buildInside(int32_t r0, int32_t c0, int32_t r1, int32_t c1);
    // The neighbour in one direction (0 lower rows, 1 higher rows, 2 lower columns, 3 higher
    // columns) of the room of value v.
    void placeNeighbour(int32_t depth, int direction, int32_t value, int32_t r0, int32_t c0,
                        int32_t r1, int32_t c1);

    CdrawSource* source_ = nullptr;
};
