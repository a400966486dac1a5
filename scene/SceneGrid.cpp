// The scene's block grid: cells with their side flags and the auto-tiled blocks that show them.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/Ui.h"
#include "scene/BlockName.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// The cell whose centre lies nearest to a world position, or -1 outside the grid. Block
// instances stand at their cell's centre, which is 256 above the cell's floor.
int cellIndexAt(const Cvector3& p) {
    const double along[3] = {p.x, double(p.y) - 256.0, p.z};
    int index = 0;
    for (double v : along) {
        const double n = std::round(v / kCellSize) + kGridCentre;
        if (!(n >= 0 && n < kGridSide)) return -1;
        index = index * kGridSide + static_cast<int>(n);
    }
    return index;
}

// Where a loaded block instance belongs: each coordinate cut toward zero to whole cells (y from
// the cell's floor). False for a position that makes no cell of the grid.
bool loadedBlockCell(const Cvector3& p, CcellCoord& cell) {
    const double steps[3] = {std::trunc(double(p.x) / kCellSize),
                             std::trunc((double(p.y) - 256) / kCellSize),
                             std::trunc(double(p.z) / kCellSize)};
    for (double n : steps)
        if (!(n >= -kGridCentre && n < kGridSide - kGridCentre)) return false;
    cell = {kGridCentre + int32_t(steps[0]), kGridCentre + int32_t(steps[1]),
            kGridCentre + int32_t(steps[2])};
    return true;
}

bool isBlockModel(const CsceneObject* object) {
    return object && isBlockName(object->nameView());
}

}  // namespace

void Cscene::clearGrid() {
    std::fill(grid.begin(), grid.end(), CblockCell{});
}

void Cscene::releaseGridCell(const CsceneInstance* instance) {
    const int index = cellIndexAt(instance->position);
    if (index >= 0 && grid[index].instance == instance) {
        grid[index] = CblockCell{};
        return;
    }
    // Only blocks sit in cells; one that left its cell's centre is searched for.
    const CsceneObject* object = instance->object;
    if (object && object->name[0] != '!' && object->name[0] != 0) return;
    for (CblockCell& cell : grid)
        if (cell.instance == instance) cell = CblockCell{};
}

std::string Cscene::makeCellName(int32_t x, int32_t y, int32_t z) const {
    const CcellCoord c{x, y, z};
    if (!::isCellInside(c)) return std::string(kEmptyBlockName);
    CblockNeighbourhood around;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                const CcellCoord n{x + dx, y + dy, z + dz};
                if (::isCellInside(n)) around.at(dx, dy, dz) = cellAt(n).flags;
            }
    const CblockCell& cell = cellAt(c);
    const CsceneModel* base = cell.instance ? cell.instance->baseModel : nullptr;
    return makeBlockName(cell.flags, around, base ? base->nameView() : std::string_view());
}

CsceneModel* Cscene::buildBlockModel(std::string_view name) {
    int32_t flags;
    CblockNeighbourhood around;
    if (!parseBlockName(name, flags, around)) return nullptr;
    auto* model = static_cast<CsceneModel*>(newObject(CsceneObject::MODEL));
    model->buildAutoBlock(name);
    enterObject(model);
    return model;
}

int Cscene::setCellObject(std::string_view name, int32_t x, int32_t y, int32_t z) {
    const CcellCoord c{x, y, z};
    if (!::isCellInside(c)) return 0;
    CsceneInstance* instance = cellAt(c).instance;
    CsceneModel* model = instanceModel(instance);
    if (!model) return 0;
    if (model->hasName(name)) return 1;
    if (CsceneObject* found = findObject(name)) {
        placeObject(instance, found);
        if (model->instanceCount == 0 && isBlockModel(model)) deleteObject(model);
        return 1;
    }
    CsceneModel* built = buildBlockModel(name);
    if (!built) return 1;
    placeObject(instance, built);
    if (instance->baseModel) built->autoBoxMapping(*instance->baseModel);
    return 1;
}

void Cscene::refreshNeighbours(int32_t x, int32_t y, int32_t z) {
    // A cell further out has no neighbour inside; far-off coordinates must not overflow either.
    auto nearGrid = [](int32_t v) { return v >= -1 && v <= kGridSide; };
    if (!nearGrid(x) || !nearGrid(y) || !nearGrid(z)) return;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                const CcellCoord n{x + dx, y + dy, z + dz};
                if ((dx | dy | dz) == 0 || !::isCellInside(n) || !cellAt(n).instance) continue;
                setCellObject(makeCellName(n.x, n.y, n.z), n.x, n.y, n.z);
            }
}

void Cscene::addBlock(float x, float y, float z, int32_t bits) {
    const CcellCoord c = ::worldToCell(x, y, z);
    if (::isCellInside(c)) {
        CblockCell& cell = cellRef(c);
        const int32_t before = cell.flags;
        cell.flags |= bits & CblockCell::ALL_SIDES;
        // A cell without sides gets no block: no nameless, faceless model is made for it.
        if (cell.flags != 0) {
            const std::string name = makeCellName(c.x, c.y, c.z);
            if (setCellObject(name, c.x, c.y, c.z) == 0) {
                CsceneObject* model = findObject(name);
                if (!model) model = buildBlockModel(name);
                if (model) {
                    const Cvector3 p = cellCentre(c);
                    cell.instance = newInstance(model, p.x, p.y, p.z, Cvector3());
                    current = cell.instance;
                } else {
                    cell.flags = before;
                }
            }
        }
    }
    refreshNeighbours(c.x, c.y, c.z);
}

void Cscene::removeCellBlock(CblockCell& cell) {
    CsceneObject* model = cell.instance->object;
    deleteInstance(cell.instance);
    cell = CblockCell{};
    if (model && model->instanceCount == 0 && isBlockModel(model)) deleteObject(model);
}

void Cscene::clearBlockBits(float x, float y, float z, int32_t bits) {
    const CcellCoord c = ::worldToCell(x, y, z);
    if (!::isCellInside(c) || !cellAt(c).instance) return;
    CblockCell& cell = cellRef(c);
    cell.flags &= ~bits;
    if (cell.flags & CblockCell::ALL_SIDES)
        setCellObject(makeCellName(c.x, c.y, c.z), c.x, c.y, c.z);
    else
        removeCellBlock(cell);
    refreshNeighbours(c.x, c.y, c.z);
}

void Cscene::removeBlock(float x, float y, float z) {
    const CcellCoord c = ::worldToCell(x, y, z);
    if (!::isCellInside(c) || !cellAt(c).instance) return;
    removeCellBlock(cellRef(c));
    refreshNeighbours(c.x, c.y, c.z);
}

bool Cscene::setBlockBase(float x, float y, float z, CsceneModel* model) {
    const CcellCoord c = ::worldToCell(x, y, z);
    if (!::isCellInside(c) || !cellAt(c).instance || !model) return false;
    const size_t length = model->nameView().size();
    if (length == 0 || length > size_t(kMaxBlockBaseNameLength)) {
        // Cut into the block's name, it would no longer find its base once the room is read back.
        platform::showMessage("Le nom du mod\xE8le de base doit compter de 1 \xE0 " +
                              std::to_string(kMaxBlockBaseNameLength) + " caract\xE8res.");
        return false;
    }
    setInstanceBase(cellAt(c).instance, model);
    setCellObject(makeCellName(c.x, c.y, c.z), c.x, c.y, c.z);
    return true;
}

void Cscene::reapplyBase() {
    CsceneModel* base = instanceModel(current);
    if (!base || base->baseUseCount == 0) return;
    // Blocks of one neighbourhood share their model: map each model once.
    std::unordered_set<CsceneModel*> mapped;
    for (CsceneInstance* instance = instances; instance; instance = instance->next) {
        CsceneModel* block = instanceModel(instance);
        if (instance->baseModel == base && block && mapped.insert(block).second)
            block->autoBoxMapping(*base);
    }
}

void Cscene::rebuildGrid() {
    clearGrid();
    for (CsceneInstance* instance = instances; instance; instance = instance->next) {
        const CsceneObject* object = instance->object;
        if (!isBlockModel(object)) continue;
        const std::string_view name = object->nameView();
        int32_t flags;
        CblockNeighbourhood around;
        CcellCoord c;
        // A foreign or hand-edited room may hold any name and position: such blocks stay
        // ordinary instances, outside the grid.
        if (!parseBlockName(name, flags, around) || !loadedBlockCell(instance->position, c))
            continue;
        const Cvector3 centre = cellCentre(c);
        instance->position = centre;
        cellRef(c) = CblockCell{instance, flags};
        const std::string_view baseName = blockBaseName(name);
        CsceneObject* base = baseName.empty() ? nullptr : findObject(baseName);
        setInstanceBase(instance, base && base->type == CsceneObject::MODEL
                                      ? static_cast<CsceneModel*>(base)
                                      : nullptr);
    }
}
