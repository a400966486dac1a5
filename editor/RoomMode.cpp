// The room mode's tools, work plane, mouse and keys.
#include "editor/RoomMode.h"

#include <cmath>
#include <cstdlib>

#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "foundation/Matrix34.h"
#include "platform/KeyCodes.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"

namespace {

using platform::keyForLetter;

Cmatrix34 rotationOf(const Cvector3& angles) {
    Cmatrix34 m;
    return m.fromEuler(angles);
}

// The inverse of a rotation without translation: its transpose.
Cmatrix34 inverseRotation(const Cmatrix34& rotation) {
    Cmatrix34 inverse;
    return rotation.inverse(inverse);
}

// v to the nearest multiple of 512, halves away from zero.
double snapToCell(double v) {
    // Truncation goes towards zero, so half a cell is added away from zero first. 255 gives 0, 256
    // gives 512 and -300 gives -512.
    const double n = v > 0 ? std::trunc((v + 256) / kCellSize) : std::trunc((v - 256) / kCellSize);
    return n * kCellSize;
}

double clampToPlane(double v) {
    const double limit = CroomMode::kPlaneHalfSize;
    return v > limit ? limit : v < -limit ? -limit : v;
}

// The letters that choose a tool while held, with their slots.
struct ToolKey {
    char letter;
    int slot;
};
constexpr ToolKey kToolKeys[] = {
    {'a', CroomMode::APPLY_TEXTURE},  {'b', CroomMode::PLACE_AXIS},
    {'e', CroomMode::CLEAR_CUBE},     {'l', CroomMode::ADD_LIGHT},
    {'p', CroomMode::SHOW_LIGHTING},  {'r', CroomMode::HIDE},
    {'t', CroomMode::SELECT_TEXTURE}, {'v', CroomMode::BLOC_COPY},
    {'w', CroomMode::SELECT_SIDE},
};

// Returns 0 for a key that chooses no tool, and onKeyDown and onKeyUp rely on that: a tool in slot
// 0 could not be reached through this table.
int toolOfKey(int key) {
    for (const ToolKey& k : kToolKeys)
        if (keyForLetter(k.letter) == key) return k.slot;
    return 0;
}

// S, D, F and the side bits they hold.
int32_t sideOfKey(int key) {
    if (key == keyForLetter('s')) return CblockCell::WALL;
    if (key == keyForLetter('d')) return CblockCell::FLOOR;
    if (key == keyForLetter('f')) return CblockCell::CEILING;
    return 0;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < CroomMode::kToolSlots;
}

void refreshGeneralPages() {
    g_scene.host().refreshPages(PageGroup::general);
}

}  // namespace

// --- Life

void CroomMode::reset() {
    planePosition = planeRotation = Cvector3();
    dragActive = 0;
    snapping = 1;
    viewCentre = Cvector3();
    hovered = nullptr;
    textureSource = nullptr;
    gridMode = 1;
    boxMode = 0;
    clearTools();
}

void CroomMode::showCameraTool() const {
    if (toolDisplay) toolDisplay->showCameraTool();
}

void CroomMode::objectDeleted(const CsceneObject& object) {
    // The deleted object must not stay behind as a texture source, since later clicks would read
    // through the pointer.
    if (textureSource == &object) textureSource = nullptr;
    // Its instances go with it, the hovered one perhaps among them.
    hovered = nullptr;
}

// The stored pointer may outlive its instance, so it is compared with the scene's list and
// returned only when found there. Callers should use this instead of reading hovered directly.
CsceneInstance* CroomMode::hoveredInstance() const {
    if (!hovered) return nullptr;
    for (CsceneInstance* instance = g_scene.instances; instance; instance = instance->next)
        if (instance == hovered) return instance;
    return nullptr;
}

// --- Tools

void CroomMode::setTool(int slot, int32_t bits) {
    if (!validSlot(slot)) return;
    tools[slot].active = 1;
    // The bits tell who holds the tool, a key or the palette, and both can hold it at once.
    tools[slot].bits |= bits;
}

// Returns 1 when nobody holds the tool any more, also when nobody did before, and 0 while a holder
// remains. If key and palette both hold it, releasing the key leaves it active.
int CroomMode::clearToolBits(int slot, int32_t bits) {
    if (!validSlot(slot)) return 0;
    tools[slot].bits &= ~bits;
    if (tools[slot].bits != 0) return 0;
    tools[slot].active = 0;
    return 1;
}

bool CroomMode::isToolActive(int slot) const {
    return validSlot(slot) && tools[slot].active != 0;
}

int32_t CroomMode::toolBits(int slot, int32_t mask) const {
    return validSlot(slot) ? tools[slot].bits & mask : 0;
}

bool CroomMode::anyTool() const {
    for (const ToolSlot& tool : tools)
        if (tool.active) return true;
    return false;
}

void CroomMode::clearTools() {
    for (int slot = 0; slot < kToolSlots; ++slot) clearToolBits(slot, KEY | PALETTE);
    sideMask = 0;
    record_.clearModifiers();
    dragActive = 0;
}

// --- Work plane and view

Cvector3 CroomMode::planeToWorld(const Cvector3& p) const {
    // In plane coordinates x and z lie in the plane and y is the height above it. worldToPlane
    // undoes the two steps in reverse order: first the shift, then the rotation.
    return rotationOf(planeRotation).rotate(p) + planePosition;
}

Cvector3 CroomMode::worldToPlane(const Cvector3& p) const {
    return inverseRotation(rotationOf(planeRotation)).rotate(p - planePosition);
}

Cvector3 CroomMode::worldToView(const Cvector3& p) const {
    return g_curCamera->rotation.rotate(p - g_curCamera->position);
}

Cvector3 CroomMode::viewToWorld(const Cvector3& v) const {
    return inverseRotation(g_curCamera->rotation).rotate(v) + g_curCamera->position;
}

std::optional<Cvector3> CroomMode::screenToPlane(float sx, float sy) const {
    if (!g_pipeline) return std::nullopt;
    const Cpipeline3d& pipe = *g_pipeline;
    // The ray through the screen point, one unit of depth per step, in world space.
    const Cvector3 viewDirection((sx - pipe.centreXf()) / pipe.focalX(),
                                 (pipe.centreYf() - sy) / pipe.focalY(), 1.0f);
    const Cvector3 direction = inverseRotation(g_curCamera->rotation).rotate(viewDirection);
    const Cvector3 eye = g_curCamera->position;
    const Cvector3 normal = rotationOf(planeRotation).row(1);
    const double along = double(vecDot(normal, direction));
    // Solves for the point where the ray reaches the plane. With the eye 1000 above a horizontal
    // plane and direction.y = -0.5, t = -1000 / -0.5 = 2000. A zero divisor gives an infinity or
    // NaN, which the next test rejects.
    const double t = double(vecDot(normal, planePosition - eye)) / along;
    // A ray along the plane (the eye in it, or parallel to it) or leaving it meets it nowhere.
    if (!std::isfinite(t) || !(t > 0)) return std::nullopt;
    const Cvector3 hit(float(double(eye.x) + t * double(direction.x)),
                       float(double(eye.y) + t * double(direction.y)),
                       float(double(eye.z) + t * double(direction.z)));
    // A ray almost parallel to the plane can have a finite t and still give a hit too large for
    // float.
    if (!std::isfinite(hit.x) || !std::isfinite(hit.y) || !std::isfinite(hit.z))
        return std::nullopt;
    return hit;
}

void CroomMode::updateCursor(CmousePoint mouse) {
    const std::optional<Cvector3> hit = screenToPlane(float(mouse.x), float(mouse.y));
    // With no hit the cursor keeps its last place.
    if (!hit) return;
    const Cvector3 q = worldToPlane(*hit);
    double x = clampToPlane(q.x), z = clampToPlane(q.z);
    if (snapping) {
        // Clamped a second time because rounding can carry a value past the plane's edge if the
        // half size is no multiple of the cell.
        x = clampToPlane(snapToCell(x));
        z = clampToPlane(snapToCell(z));
    }
    cursor = planeToWorld(Cvector3(float(x), 0, float(z)));
}

// The plane goes through the cursor along its normal only and is centred on the origin along the
// other two axes. With the cursor at (512, 1024, -512), HORIZONTAL lies at y = 1024, FACING_Z at z
// = -512 and FACING_X at x = 512.
void CroomMode::setPlane(int32_t newOrientation) {
    orientation = newOrientation;
    switch (orientation) {
        case HORIZONTAL:
            planeRotation = Cvector3();
            planePosition = Cvector3(0, cursor.y, 0);
            break;
        case FACING_Z:
            planeRotation = Cvector3(-kHalfPi, 0, 0);
            planePosition = Cvector3(0, 0, cursor.z);
            break;
        case FACING_X:
            planeRotation = Cvector3(0, 0, kHalfPi);
            planePosition = Cvector3(cursor.x, 0, 0);
            break;
        default:
            break;
    }
}

void CroomMode::pickInstance(const CmodeInput& input) {
    CsceneInstance* picked = nullptr;
    CsceneInstance* under = hoveredInstance();
    // Ctrl with the side tool passes over the hovered instance and searches by distance, which can
    // reach a different one.
    if (under && !(input.ctrl && isToolActive(SELECT_SIDE))) {
        picked = under;
    } else if (g_pipeline) {
        // The instance whose position lies nearest to the mouse ray, measured at its depth.
        const float mx = float(input.position.x) - g_pipeline->centreXf();
        const float my = g_pipeline->centreYf() - float(input.position.y);
        // Starting from one cell, the search ignores instances farther from the ray than that; at
        // equal distance the earlier in the list wins.
        float best = float(kCellSize);
        for (CsceneInstance* instance = g_scene.instances; instance; instance = instance->next) {
            const Cvector3 v = worldToView(instance->position);
            // Behind the eye nothing is under the mouse.
            if (!(v.z > 0)) continue;
            // The mouse offset is scaled to the instance's depth: 100 pixels at depth 2000 with
            // focal length 500 are 400 units, so an instance at v.x = 300 is 100 away.
            const float dx = mx * v.z / g_pipeline->focalX() - v.x;
            const float dy = my * v.z / g_pipeline->focalY() - v.y;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < best) {
                best = d;
                picked = instance;
            }
        }
    }
    if (picked) {
        g_scene.current = picked;
        cursor = picked->position;
        // An instance's position is half a cell above the point it stands on. The cursor takes
        // that lower point, and setPlane then needs it to move the work plane there; dragRelease
        // adds the 256 again.
        cursor.y -= 256;
        setPlane(orientation);
    }
    refreshGeneralPages();
}

// --- Mouse

void CroomMode::giveUpButton() {
    record_.releaseLeftButton();
    g_scene.host().releaseMouseCapture();
}

void CroomMode::forgetShift() {
    record_.clearShift();
}

void CroomMode::startDrag() {
    dragStart = cursor;
    dragActive = 1;
}

namespace {

// A leading '!' in the name marks an object that the mode's editing commands leave alone. A null
// object counts as not editable.
bool isEditable(const CsceneObject* object) {
    return object && object->name[0] != '!';
}

}  // namespace

void CroomMode::onLButtonDblClk(const CmodeInput& input) {
    pickInstance(input);
}

void CroomMode::onRButtonDblClk(const CmodeInput&) {
    CsceneModel* model = instanceModel(g_scene.current);
    if (!model || model->name[0] == '!') return;
    // The transform is applied before the mode changes, while the instance is still the one this
    // mode works on.
    g_scene.applyInstanceTransform();
    g_curMode = &modelEditing_;
}

void CroomMode::onLButtonDown(const CmodeInput& input) {
    // The instance that was current before the click. Branches that call pickInstance read
    // g_scene.current again, since the pick may replace it. The order of the tests below is the
    // priority among tools active together.
    CsceneInstance* current = g_scene.current;
    if (isToolActive(SELECT_TEXTURE)) {
        pickInstance(input);
        // A model marked '!' is not used itself; its instance's base model serves instead. Without
        // one, the earlier texture source stays.
        if (CsceneModel* model = instanceModel(g_scene.current)) {
            if (model->name[0] != '!')
                textureSource = model;
            else if (g_scene.current->baseModel)
                textureSource = g_scene.current->baseModel;
        }
        return;
    }
    if (isToolActive(APPLY_TEXTURE)) {
        if (!textureSource) {
            // Button, capture and key are given up before the message opens, because their
            // releases might go to the message box and leave the tool stuck.
            giveUpButton();
            clearToolBits(APPLY_TEXTURE, KEY);
            platform::showMessage("Selectionnez d'abord une texture avec la touche (T)");
            return;
        }
        CsceneInstance* under = hoveredInstance();
        CsceneModel* target = instanceModel(under);
        if (target && target->name[0] != '!') {
            // A model is not mapped with itself as the source.
            if (target->hasName(textureSource->nameView())) return;
            pickInstance(input);
            target->autoBoxMapping(*textureSource);
            g_scene.reapplyBase();
            return;
        }
        // A light under the mouse is no model to map: nothing happens.
        if (under && under->object && under->object->name[0] != '!') return;
        // With no target under the mouse the press begins a range, which applyTextureRange fills
        // on release.
        startDrag();
        return;
    }
    if (isToolActive(PLACE_AXIS)) {
        viewCentre = cursor;
        return;
    }
    if (isToolActive(HIDE)) {
        pickInstance(input);
        // A plain click hides the instance and a shift click shows it again.
        if (g_scene.current) g_scene.current->on = input.shift ? 1 : 0;
        return;
    }
    // These tools act on the range from dragStart to the cursor, so the work waits for the
    // release.
    if (isToolActive(SIDES) || isToolActive(CLEAR_CUBE)) {
        startDrag();
        return;
    }
    if (isToolActive(SELECT_SIDE)) {
        pickInstance(input);
        showCameraTool();
        // Chosen from the palette, the tool serves for one click. Held by its key, it stays active
        // until the key goes up.
        clearToolBits(SELECT_SIDE, PALETTE);
        return;
    }
    if ((input.ctrl || isToolActive(BLOC_COPY)) && current && isEditable(current->object)) {
        if (isToolActive(BLOC_COPY)) {
            startDrag();
        } else {
            // A ctrl drag starts from the instance, not from the mouse, lowered by half a cell to
            // cursor height: position y = 256 gives dragStart.y = 0.
            dragStart = current->position;
            dragStart.y -= 256;
            dragActive = 1;
        }
        return;
    }
    if (isToolActive(ADD_LIGHT)) {
        addLight();
        return;
    }
    if (input.shift && !anyTool()) {
        addInstance();
        return;
    }
    // This drag changes the scene only if ctrl or a tool is held at the release; otherwise the
    // moves just steer the camera.
    startDrag();
}

void CroomMode::onLButtonUp(const CmodeInput& input) {
    // The drag may have been cancelled by a key released before the button, and then nothing is
    // applied.
    if (!dragActive) return;
    dragRelease(input);
    dragActive = 0;
}

void CroomMode::dragRelease(const CmodeInput& input) {
    // The tools are tested as they are now, at the release, and not as they were at the press.
    if (isToolActive(SIDES)) {
        applySides(input);
        return;
    }
    if (isToolActive(CLEAR_CUBE)) {
        applyClearCube();
        return;
    }
    if (isToolActive(APPLY_TEXTURE)) {
        // The source may have been deleted during the drag.
        if (textureSource) applyTextureRange();
        return;
    }
    CsceneInstance* current = g_scene.current;
    if (!current || !isEditable(current->object)) return;
    if (isToolActive(BLOC_COPY)) {
        applyBlocCopy();
    } else if (input.ctrl) {
        const Cvector3 at(cursor.x, cursor.y + 256, cursor.z);
        // Ctrl moves the instance itself. With shift as well, the original stays and a new
        // instance of the same object and rotation becomes the current one.
        if (!input.shift) {
            current->position = at;
        } else {
            g_scene.current =
                g_scene.newInstance(current->object, at.x, at.y, at.z, current->rotation);
        }
    }
}

void CroomMode::onMouseMove(const CmodeInput& input) {
    // With a tool or modifier held, the mouse edits the scene and the camera must keep still.
    if (anyTool() || input.shift || input.ctrl) return;
    const int dx = input.delta.x, dy = input.delta.y;
    const int32_t buttons = input.buttons;
    Ccamera& camera = *g_curCamera;
    if (buttons & kMouseLeft) camera.mouseMove(dx, dy);
    if (buttons & kMouseRight) {
        // Only the larger distance acts, at 5 units a pixel: dx = 10 adds 50 to pan.y, dy = 10
        // takes 50 from pan.z.
        if (std::abs(dx) > std::abs(dy))
            camera.pan.y += float(5 * dx);
        else
            camera.pan.z -= float(5 * dy);
    }
    refreshGeneralPages();
}

void CroomMode::onWheel(int notches) {
    // One notch moves by one cell; the product is formed in 64 bits so that a large count cannot
    // overflow.
    g_curCamera->pan.z += float(int64_t(notches) * kCellSize);
}

// --- Keys

void CroomMode::rotateOrMoveCurrent(int axis, float sign, const CmodeInput& input) {
    CsceneInstance* current = g_scene.current;
    if (!current || !isEditable(current->object)) return;
    // The axis is 0, 1 or 2 for x, y or z. Ctrl moves by 2048, four cells; without it the instance
    // makes a quarter turn.
    if (input.ctrl)
        current->position[axis] += sign * 2048;
    else
        current->rotation[axis] += sign * kHalfPi;
}

// Returns 1 for a key this mode owns, even when there was nothing to act on, and 0 to leave it to
// others. Tool and side letters are tested first, so a switch case for one of them would never
// run.
int CroomMode::onKeyDown(int key, uint32_t, const CmodeInput& input) {
    using namespace platform;
    CsceneInstance* current = g_scene.current;
    if (int slot = toolOfKey(key)) {
        if (slot == SELECT_SIDE && input.shift)
            g_scene.nextInstance();
        else
            setTool(slot, KEY);
        return 1;
    }
    if (int32_t side = sideOfKey(key)) {
        setTool(SIDES, KEY);
        // Sides add up while their keys are held: S and D together give WALL and FLOOR.
        sideMask |= side;
        return 1;
    }
    switch (key) {
        case kKeyTab:
            setPlane((orientation + 1) % 3);
            return 1;
        case kKeyUp:
        case kKeyDown: {
            const Cvector3 normal = rotationOf(planeRotation).row(1);
            // Only the plane moves, by one cell along its normal; the cursor follows at its next
            // update.
            planePosition = planePosition + normal * (key == kKeyUp ? 512.0f : -512.0f);
            return 1;
        }
        case kKeyDelete:
            if (current && isEditable(current->object)) deleteCurrent();
            return 1;
        case keyForLetter('g'):
            gridMode = (gridMode + 1) % 4;
            return 1;
        case keyForLetter('h'):
            boxMode = (boxMode + 1) % 3;
            return 1;
        case keyForLetter('z'):
            snapping = !snapping;
            return 1;
        case keyForLetter('q'):
            if (instanceModel(current)) g_scene.renameCurrentObject(*this);
            return 1;
        // Each numpad pair serves one axis, 7 and 9 for x, 4 and 6 for y, 1 and 3 for z, with the
        // lower digit turning or moving in the negative direction.
        case kKeyNumpad0 + 7:
        case kKeyNumpad0 + 9:
            rotateOrMoveCurrent(0, key == kKeyNumpad0 + 7 ? -1.0f : 1.0f, input);
            return 1;
        case kKeyNumpad0 + 4:
        case kKeyNumpad0 + 6:
            rotateOrMoveCurrent(1, key == kKeyNumpad0 + 4 ? -1.0f : 1.0f, input);
            return 1;
        case kKeyNumpad0 + 1:
        case kKeyNumpad0 + 3:
            rotateOrMoveCurrent(2, key == kKeyNumpad0 + 1 ? -1.0f : 1.0f, input);
            return 1;
        case kKeyF1:
        case kKeyF1 + 1:
        case kKeyF1 + 2: {
            if (!current) return 1;
            // F1 front, F2 left, F3 top, each with the model's matching view axis.
            static constexpr int32_t kCameraTypes[] = {Ccamera::FRONT, Ccamera::LEFT, Ccamera::TOP};
            static constexpr int kViewAxes[] = {1, 2, 0};
            // Indexes both tables, which must keep the same order: F2 gives 1, so LEFT and view
            // axis 2.
            const int n = key - kKeyF1;
            g_curCamera->type = kCameraTypes[n];
            if (CsceneModel* model = instanceModel(current)) model->setViewAxis(kViewAxes[n]);
            return 1;
        }
        case kKeyF1 + 3:
            g_curCamera->type = Ccamera::USER;
            return 1;
        default:
            return 0;
    }
}

int CroomMode::onKeyUp(int key) {
    using namespace platform;
    if (key == kKeyControl) {
        // Releasing ctrl cancels a drag in progress. The 0 lets the key be handled elsewhere too.
        dragActive = 0;
        return 0;
    }
    if (int slot = toolOfKey(key)) {
        const int wentInactive = clearToolBits(slot, KEY);
        // If the palette still holds the tool, the drag goes on.
        if (wentInactive && (slot == APPLY_TEXTURE || slot == BLOC_COPY)) dragActive = 0;
        return 1;
    }
    if (int32_t side = sideOfKey(key)) {
        sideMask &= ~side;
        if (sideMask == 0) {
            // The palette bit must be read before the next line clears it. The tool ends only with
            // the last side key: with S and D held, releasing S leaves FLOOR and the tool active.
            if (toolBits(SIDES, PALETTE)) showCameraTool();
            clearToolBits(SIDES, KEY | PALETTE);
        }
        return 1;
    }
    return 0;
}
