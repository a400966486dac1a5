#pragma once

#include <cstdint>

#include "foundation/Vector3.h"

struct CsceneInstance;

// One cell of the scene's block grid: the instance of the auto-tiled block that shows it (not
// owned) and its side flags.
struct CblockCell {
    enum : int32_t { WALL = 0x1, FLOOR = 0x2, CEILING = 0x4, ALL_SIDES = 0x7 };

    CsceneInstance* instance = nullptr;
    int32_t flags = 0;
};

// The grid has 65 cells along each axis; cell (X, Y, Z) is entry X * 4225 + Y * 65 + Z, cell
// (32, 32, 32) around the origin.
inline constexpr int kGridSide = 65;
inline constexpr int kGridCellCount = kGridSide * kGridSide * kGridSide;
inline constexpr int kGridCentre = 32;
// Width of a cell in world units.
inline constexpr int kCellSize = 512;

// Cell coordinates; they may lie outside the grid.
struct CcellCoord {
    int32_t x = 0, y = 0, z = 0;
    friend bool operator==(const CcellCoord&, const CcellCoord&) = default;
};

inline bool isCellInside(int32_t x, int32_t y, int32_t z) {
    return x >= 0 && x < kGridSide && y >= 0 && y < kGridSide && z >= 0 && z < kGridSide;
}
inline bool isCellInside(const CcellCoord& c) {
    return isCellInside(c.x, c.y, c.z);
}

// Entry of an inside cell in the grid array.
inline int32_t cellIndex(const CcellCoord& c) {
    return c.x * kGridSide * kGridSide + c.y * kGridSide + c.z;
}

// The cell holding a world position: each coordinate divided by 512 and rounded to the nearest
// integer, halves away from zero, then moved by 32. Huge or non-finite coordinates give a cell
// outside the grid, far enough inside int32 for neighbour offsets.
CcellCoord worldToCell(float x, float y, float z);

// Where a cell's block instance stands: its centre, 256 above the cell's floor plane.
Cvector3 cellCentre(const CcellCoord& c);
