// The scene's block grid: emptying it, and the call points where it follows the instances.
#include <algorithm>
#include <cmath>

#include "scene/Scene.h"

namespace {

// The cell whose centre lies nearest to a world position, or -1 outside the grid. Block
// instances stand at their cell's centre, which is 256 above the cell's floor.
int cellIndexAt(const Cvector3& p) {
    const double along[3] = {p.x, double(p.y) - 256.0, p.z};
    int index = 0;
    for (double v : along) {
        const double n = std::round(v / kCellSize) + 32;
        if (!(n >= 0 && n < kGridSide)) return -1;
        index = index * kGridSide + static_cast<int>(n);
    }
    return index;
}

}  // namespace

void Cscene::clearGrid() {
    std::fill(grid.begin(), grid.end(), CblockCell{});
}

void Cscene::rebuildGrid() {
    clearGrid();
}

void Cscene::releaseGridCell(const CsceneInstance* instance) {
    const int index = cellIndexAt(instance->position);
    if (index >= 0 && grid[index].instance == instance) {
        grid[index] = CblockCell{};
        return;
    }
    // Only blocks ("!" names, or the unnamed block of a cell without sides) sit in cells; one
    // that left its cell's centre is searched for.
    const CsceneObject* object = instance->object;
    if (object && object->name[0] != '!' && object->name[0] != 0) return;
    for (CblockCell& cell : grid)
        if (cell.instance == instance) cell = CblockCell{};
}
