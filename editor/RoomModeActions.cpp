// The room mode's editing actions: adding and deleting, and the block ranges dragged out on the
// work plane.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/Dialogs.h"
#include "editor/RoomMode.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

// A range never needs more steps than the plane's square, or the grid, holds twice over; the cap
// also bounds a drag whose work plane moved far while it lasted.
constexpr int kMaxRangeSteps = 2 * kGridSide - 1;

// The values of a range on one axis: from the smaller end in steps of 512 while not past the
// larger one (a difference below 512 gives the smaller end alone).
struct AxisRange {
    double low = 0;
    int count = 1;
    float at(int i) const { return float(low + double(kCellSize) * i); }
};

AxisRange axisRange(float a, float b, bool wholeNumbers) {
    double low = std::min(a, b), high = std::max(a, b);
    if (wholeNumbers) {
        low = std::trunc(low);
        high = std::trunc(high);
    }
    double steps = std::floor((high - low) / kCellSize);
    if (!(steps >= 0)) steps = 0;
    if (steps > kMaxRangeSteps - 1) steps = kMaxRangeSteps - 1;
    return {low, int(steps) + 1};
}

// The drag start and the cursor differ on an axis by 10 or more.
bool differs(float a, float b) {
    return std::fabs(double(a) - double(b)) >= 10.0;
}

// The block points of a drag in world coordinates: when the heights differ, a vertical range in
// the x-y plane (x differing, z not) or the y-z plane (x not differing) through the drag start,
// nothing when all three differ; otherwise a horizontal range at the drag start's height.
std::vector<Cvector3> worldRange(const Cvector3& start, const Cvector3& end, bool& horizontal) {
    const AxisRange xs = axisRange(start.x, end.x, true);
    const AxisRange ys = axisRange(start.y, end.y, true);
    const AxisRange zs = axisRange(start.z, end.z, true);
    const bool dx = differs(start.x, end.x), dy = differs(start.y, end.y),
               dz = differs(start.z, end.z);
    std::vector<Cvector3> points;
    horizontal = !dy;
    if (dy && dx && dz) return points;
    if (dy && dx) {
        for (int i = 0; i < xs.count; ++i)
            for (int j = 0; j < ys.count; ++j) points.emplace_back(xs.at(i), ys.at(j), start.z);
    } else if (dy) {
        for (int j = 0; j < ys.count; ++j)
            for (int k = 0; k < zs.count; ++k) points.emplace_back(start.x, ys.at(j), zs.at(k));
    } else {
        for (int i = 0; i < xs.count; ++i)
            for (int k = 0; k < zs.count; ++k) points.emplace_back(xs.at(i), start.y, zs.at(k));
    }
    return points;
}

bool hasBlockAt(const Cvector3& p) {
    const CcellCoord c = Cscene::worldToCell(p.x, p.y, p.z);
    return isCellInside(c) && g_scene.cellAt(c).instance != nullptr;
}

void addBlock(const Cvector3& p, int32_t bits) {
    g_scene.addBlock(p.x, p.y, p.z, bits);
}

void clearBlockBits(const Cvector3& p, int32_t bits) {
    g_scene.clearBlockBits(p.x, p.y, p.z, bits);
}

// The sides that Ctrl sets or clears with a block's own on a horizontal plane: with walls and
// floors, the walls of the layer above (double walls), a ceiling under the floor and one over the
// upper layer; with walls alone the walls above; with floors alone a ceiling under them.
void applyCompanions(void (*apply)(const Cvector3&, int32_t), const Cvector3& p, int32_t mask,
                     bool wallAndFloor) {
    const Cvector3 above(p.x, p.y + kCellSize, p.z), below(p.x, p.y - kCellSize, p.z);
    if (wallAndFloor) {
        if (mask & CblockCell::WALL) apply(above, CblockCell::WALL);
        apply(below, CblockCell::CEILING);
        apply(above, CblockCell::CEILING);
    } else if (mask & CblockCell::WALL) {
        apply(above, CblockCell::WALL);
    } else if (mask & CblockCell::FLOOR) {
        apply(below, CblockCell::CEILING);
    }
}

}  // namespace

// --- Adding and deleting

void CroomMode::addInstance() {
    giveUpButton();
    std::vector<std::string> names;
    for (const CsceneObject* object = g_scene.objects; object; object = object->next)
        if (object->name[0] != '!') names.emplace_back(object->nameView());
    ObjectNameChoice choice;
    if (g_scene.host().askNewObject(names, choice)) {
        const Cvector3 at(cursor.x, cursor.y + 256, cursor.z);
        const std::string_view typed =
            std::string_view(choice.typed).substr(0, kObjectNameSize - 1);
        CsceneInstance* placed = nullptr;
        if (typed.empty()) {
            if (CsceneObject* chosen = g_scene.findObject(choice.selected))
                placed = g_scene.newInstance(chosen, at.x, at.y, at.z, Cvector3());
        } else if (isGeneratedName(typed)) {
            platform::showMessage(kGeneratedNameRefused);
        } else if (CsceneObject* existing = g_scene.findObject(typed)) {
            placed = g_scene.newInstance(existing, at.x, at.y, at.z, Cvector3());
        } else {
            placed = g_scene.newModelInstance(at, CsceneObject::MODEL, typed);
        }
        if (placed) {
            g_scene.current = placed;
            viewCentre = placed->position;
        }
    }
    record_.clearShift();
    showCameraTool();
}

void CroomMode::addLight() {
    // Named after the clock; two lights within one millisecond take the next free number.
    uint32_t stamp = platform::timeMs();
    std::string name;
    do {
        name = "+" + std::to_string(stamp++);
    } while (g_scene.findObject(name));
    g_scene.current = g_scene.newModelInstance(Cvector3(cursor.x, cursor.y + 256, cursor.z),
                                               CsceneObject::LIGHT, name);
}

void CroomMode::deleteCurrent() {
    const DeleteChoice choice = askDeleteChoice(dialogs.get());
    // Read again after the dialog: only what is current now may go.
    CsceneInstance* current = g_scene.current;
    if (!current || !current->object || current->object->name[0] == '!') return;
    if (choice == DeleteChoice::instance) {
        if (hovered == current) hovered = nullptr;
        g_scene.deleteInstance(current);
    } else if (choice == DeleteChoice::object) {
        g_scene.deleteObject(current->object);
    }
}

// --- Ranges

void CroomMode::applySides(const CmodeInput& input) {
    const Cvector3 start = worldToPlane(dragStart), end = worldToPlane(cursor);
    const AxisRange xs = axisRange(start.x, end.x, false);
    const AxisRange zs = axisRange(start.z, end.z, false);
    const bool horizontal = orientation == HORIZONTAL;
    // Ctrl on a horizontal plane adds the companion sides: double walls, floor-ceiling slabs.
    const bool companions = horizontal && input.ctrl;
    const bool wallAndFloor = (sideMask & CblockCell::WALL) && (sideMask & CblockCell::FLOOR);
    platform::ProgressBar progress(xs.count * zs.count);
    for (int i = 0; i < xs.count; ++i) {
        for (int k = 0; k < zs.count; ++k) {
            const Cvector3 p = planeToWorld(Cvector3(xs.at(i), 0, zs.at(k)));
            if (!input.shift) {
                int32_t mask = sideMask;
                // Walls follow the range's edge only.
                const bool edge = i == 0 || k == 0 || i == xs.count - 1 || k == zs.count - 1;
                if (horizontal && !edge) mask &= ~CblockCell::WALL;
                if (mask != 0) {
                    if (companions) applyCompanions(addBlock, p, mask, wallAndFloor);
                    addBlock(p, mask);
                }
            } else {
                clearBlockBits(p, sideMask);
                if (companions) applyCompanions(clearBlockBits, p, sideMask, wallAndFloor);
            }
            progress.step();
        }
    }
    hovered = nullptr;
}

void CroomMode::applyClearCube() {
    bool horizontal = false;
    const std::vector<Cvector3> points = worldRange(dragStart, cursor, horizontal);
    if (horizontal) {
        platform::ProgressBar progress(int(points.size()));
        for (const Cvector3& p : points) {
            g_scene.removeBlock(p.x, p.y, p.z);
            progress.step();
        }
    } else {
        for (const Cvector3& p : points) g_scene.removeBlock(p.x, p.y, p.z);
    }
    hovered = nullptr;
}

void CroomMode::applyTextureRange() {
    const Cvector3 start = worldToPlane(dragStart), end = worldToPlane(cursor);
    const AxisRange xs = axisRange(start.x, end.x, false);
    const AxisRange zs = axisRange(start.z, end.z, false);
    for (int i = 0; i < xs.count; ++i) {
        for (int k = 0; k < zs.count; ++k) {
            const Cvector3 p = planeToWorld(Cvector3(xs.at(i), 0, zs.at(k)));
            // A source whose name blocks cannot carry is refused once, not once a block.
            if (!g_scene.setBlockBase(p.x, p.y, p.z, textureSource) && hasBlockAt(p)) return;
        }
    }
}

void CroomMode::applyBlocCopy() {
    CsceneInstance* current = g_scene.current;
    bool horizontal = false;
    for (const Cvector3& p : worldRange(dragStart, cursor, horizontal))
        g_scene.newInstance(current->object, p.x, p.y + 256, p.z, current->rotation);
}
