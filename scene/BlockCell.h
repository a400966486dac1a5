#pragma once

#include <cstdint>

struct CsceneInstance;

// One cell of the scene's block grid: the instance of the auto-tiled block that shows it (not
// owned) and its side flags.
struct CblockCell {
    enum : int32_t { WALL = 0x1, FLOOR = 0x2, CEILING = 0x4 };

    CsceneInstance* instance = nullptr;
    int32_t flags = 0;
};

// The grid has 65 cells along each axis; cell (X, Y, Z) is entry X * 4225 + Y * 65 + Z.
inline constexpr int kGridSide = 65;
inline constexpr int kGridCellCount = kGridSide * kGridSide * kGridSide;
// Width of a cell in world units.
inline constexpr int kCellSize = 512;
