// What the Modeler window shows in the room mode: the instances, the work-plane grid, the boxes,
// the axis cross, the cursor with its block or the range being dragged, and the overlay text.
#include <cmath>
#include <cstdio>

#include "editor/RoomMode.h"
#include "engine/Camera.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "platform/TextContext.h"
#include "scene/DrawingColours.h"
#include "scene/ModelerDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"

namespace {

// Half the side of the plane's square: at 512 a cell the whole side of 32768 holds 64 cells, a
// count the grid loops rely on.
constexpr float kHalf = CroomMode::kPlaneHalfSize;

using namespace drawing_colours;

// The room view's own drawing colours, 5-6-5.
constexpr uint16_t kCurrentBox = 0xCE40;
constexpr uint16_t kMarker = 0xFFDF;

constexpr Ccolour kBlackWire{0, 0, 0, 64};
constexpr Ccolour kWhiteWire{255, 255, 255, 64};

// Instances whose height over the work plane is within this are drawn white in wireframe.
constexpr int kNearPlaneHeight = 32;

// The owner of the nearest queued face under the mouse: the instance drawn there.
CsceneInstance* instanceUnderMouse(CmousePoint mouse) {
    // The answer comes from the faces queued so far, so this must run after drawInstanceSet has
    // queued them and before the queue is flushed. The cast holds because the room mode queues
    // faces with either an instance or null as their owner.
    const void* owner = g_pipeline->pickNearest({mouse.x, mouse.y});
    return static_cast<CsceneInstance*>(const_cast<void*>(owner));
}

}  // namespace

// --- Lines through the current camera

void CroomMode::drawWorldLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    // The pipeline takes points relative to the camera, so its position is subtracted here and its
    // rotation is passed separately.
    const Ccamera& camera = *g_curCamera;
    g_pipeline->drawLine3d(a - camera.position, b - camera.position, colour, camera.rotation);
}

void CroomMode::drawPlaneLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    drawWorldLine(planeToWorld(a), planeToWorld(b), colour);
}

// --- The frame

void CroomMode::render(float, const CmodeInput& input) {
    // The drawing helpers called below use g_pipeline without testing it, so this test has to come
    // first.
    if (!g_pipeline) return;
    Cpipeline3d& pipe = *g_pipeline;
    // The camera is placed before anything is queued, since the picks, lines and projections that
    // follow all read it.
    g_curCamera->updateView(viewCentre, Cvector3());
    facesDrawn = 0;
    verticesDrawn = 0;
    // Flips between 0 and 1 on each rendered frame; drawInstanceSet leaves the current light out
    // on the 0 frames.
    lightBlink ^= 1;

    if (!g_scene.current) {
        // Nothing is drawn, so nothing can be under the mouse.
        hovered = nullptr;
        drawGrid(gridMode);
        closeDrawingGroup();
        drawAxisCross();
        drawCursor(input);
        return;
    }

    CfaceQueue& queue = pipe.faceQueue();
    // Kept because the masks may be replaced for this frame's flush; they are put back right after
    // it.
    const CfaceMasks savedMasks = queue.faceFlagMasks();
    bool normalDrawing = false;
    if (isToolActive(SHOW_LIGHTING) && g_scene.lightingMesh.faceCount > 0) {
        // The lighting mesh stands in for the instances and is queued with no owner. No pick is
        // made in this branch, so hovered keeps the value an earlier frame gave it.
        pipe.pickFace(g_scene.lightingMesh, 0, {}, Cvector3(), Cvector3(), nullptr, *g_curCamera);
        normalDrawing = true;
    } else if (!(queue.faceFlagsOr() & kFaceWireframe) || isToolActive(SELECT_SIDE)) {
        drawInstanceSet(InstanceSet::all, input);
        hovered = instanceUnderMouse(input.position);
        // SELECT_SIDE draws its faces with the normal masks even when the view is set to
        // wireframe.
        normalDrawing = isToolActive(SELECT_SIDE);
    } else {
        // Wireframe: the instances off the work plane in black, then those on it in white.
        pipe.setWireColour(kBlackWire);
        drawInstanceSet(InstanceSet::offPlane, input);
        hovered = instanceUnderMouse(input.position);
        closeDrawingGroup();
        pipe.setWireColour(kWhiteWire);
        drawInstanceSet(InstanceSet::onPlane, input);
        // Instances on the work plane win: a hit in this second pick replaces the first, while a
        // miss keeps the instance found off the plane.
        if (CsceneInstance* under = instanceUnderMouse(input.position)) hovered = under;
    }
    if (normalDrawing) queue.setFaceFlagMasks(kNormalDrawing);
    queue.flush();
    pipe.endFrame();
    // Restored only after the flush, so that the normal masks cover this frame's faces and the
    // next frame again sees the user's wireframe setting.
    queue.setFaceFlagMasks(savedMasks);
    pipe.beginFrame(1);
    pipe.setWireColour(kBlackWire);

    drawGrid(gridMode);
    drawBoxes();
    drawAxisCross();
    // This call also moves the cursor to the mouse, so the distance tests made earlier in the
    // frame used the place where the cursor last stood.
    drawCursor(input);
    if (input.ctrl && isToolActive(SELECT_SIDE)) drawInstanceMarkers();
}

// HIDE with Shift inverts the choice rather than adding to it: instances that are on disappear
// while the hidden ones show. As picking reads only queued faces, this also decides what the mouse
// can reach.
bool CroomMode::isShown(const CsceneInstance& instance, const CmodeInput& input) const {
    const bool on = instance.on != 0;
    // While HIDE is held with Shift the hidden instances show, so that they can be picked.
    return isToolActive(HIDE) && input.shift ? !on : on;
}

// Being near either point is enough, because the cursor can lie up to 16384 from the plane's
// centre and the work there must stay visible. The comparison is strict: a distance of 8191.9 is
// drawn and 8192 is not.
bool CroomMode::isNearEnough(const CsceneInstance& instance) const {
    return truncToInt((instance.position - viewCentre).length()) < kDrawDistance ||
           truncToInt((instance.position - cursor).length()) < kDrawDistance;
}

// Queues the shown, near-enough instances: all of them, or in wireframe drawing those off the work
// plane (more than 32 above or below it) or those on it.
void CroomMode::drawInstanceSet(InstanceSet set, const CmodeInput& input) {
    Cpipeline3d& pipe = *g_pipeline;
    for (CsceneInstance* instance = g_scene.instances; instance; instance = instance->next) {
        if (!instance->object || !isShown(*instance, input) || !isNearEnough(*instance)) continue;
        if (set != InstanceSet::all) {
            const Cvector3 q = worldToPlane(instance->position);
            // On a horizontal plane instances are placed 256 above the cursor, so that height
            // counts as lying on the plane. With the plane at height 0, an instance at y 256 gives
            // 0 and is on it, while one at y 290 gives 34 and is off it.
            const float height = orientation == HORIZONTAL ? std::fabs(q.y - 256) : std::fabs(q.y);
            const bool offPlane = truncToInt(height) > kNearPlaneHeight;
            // Each instance that gets this far belongs to exactly one of the two sets, so drawing
            // both sets draws none twice.
            if (offPlane != (set == InstanceSet::offPlane)) continue;
        }
        if (instance->object->type == CsceneObject::MODEL) {
            auto* model = static_cast<CsceneModel*>(instance->object);
            // The last argument is the owner that pickNearest hands back, which is how a face
            // under the mouse leads to its instance. The counts are sums over the drawn model
            // instances, so a model placed three times counts three times.
            CmodelDrawing(*model).pickFace(0, {}, instance->position, instance->rotation, instance);
            facesDrawn += model->mesh.faceCount;
            verticesDrawn += model->mesh.vertexCount;
        } else if (instance->object->type == CsceneObject::LIGHT) {
            const auto* light = static_cast<const CsceneLight*>(instance->object);
            // The current light blinks.
            if (!light->lampMesh || (instance == g_scene.current && !lightBlink)) continue;
            pipe.pickFace(*light->lampMesh, 0, {}, instance->position, instance->rotation, instance,
                          *g_curCamera);
        }
    }
}

// Mode 0 boxes every instance of the current object and every model without faces, which would
// otherwise be invisible; mode 1 boxes the current instance alone; higher modes draw no box.
// Neither isShown nor isNearEnough is asked, so hidden and distant instances get their boxes too.
void CroomMode::drawBoxes() {
    CsceneInstance* current = g_scene.current;
    const CsceneObject* currentObject = current ? current->object : nullptr;
    if (boxMode == 0) {
        for (CsceneInstance* instance = g_scene.instances; instance; instance = instance->next) {
            CsceneModel* model = instanceModel(instance);
            if (!model) continue;
            // Compares object pointers, so all instances that share the current object turn green.
            // The current one is among them and gets its own colour drawn over the green
            // afterwards.
            if (model == currentObject)
                CmodelDrawing(*model).drawBox(kGreen, instance->position, instance->rotation);
            else if (model->mesh.faceCount == 0)
                CmodelDrawing(*model).drawBox(kBlack, instance->position, instance->rotation);
        }
    }
    closeDrawingGroup();
    CsceneModel* model = instanceModel(current);
    if (boxMode <= 1 && model) {
        CmodelDrawing(*model).drawBox(kCurrentBox, current->position, current->rotation);
        closeDrawingGroup();
    }
}

// --- Grid, cursor, axes, markers

void CroomMode::drawGrid(int32_t mode) {
    Cpipeline3d& pipe = *g_pipeline;
    const Cvector3 corners[4] = {
        {-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}};
    auto drawEdges = [&] {
        for (int i = 0; i < 4; ++i) drawPlaneLine(corners[i], corners[(i + 1) % 4], kGridMajor);
    };
    switch (mode) {
        case 0:
            for (int i = 0; i <= 64; ++i) {
                const float at = -kHalf + float(kCellSize * i);
                // The index is counted from the middle line: i = 32 gives at = 0 and index 0, so
                // the colour pattern is centred on the plane.
                const uint16_t colour = byIndex(i - 32, kGridMajor, kGridMiddle, kGridMinor);
                drawPlaneLine({at, 0, -kHalf}, {at, 0, kHalf}, colour);
                drawPlaneLine({-kHalf, 0, at}, {kHalf, 0, at}, colour);
            }
            break;
        case 1: {
            drawEdges();
            // One pixel at every inner grid point, written at once.
            const Ccamera& camera = *g_curCamera;
            // Plane to camera-relative world and then to view are joined into one matrix up front,
            // so that each of the 63 x 63 points needs a single projection.
            Cmatrix34 planeToView;
            Cmatrix34 placement;
            placement.fromEulerAndPosition(planeRotation, planePosition - camera.position);
            matMultiply(planeToView, placement, camera.rotation);
            for (int i = 0; i <= 62; ++i) {
                for (int j = 0; j <= 62; ++j) {
                    // The inner points start one cell inside the edge and run from -15872 to
                    // 15872; the edge itself is already drawn as lines.
                    const Cvector3 p(-15872.0f + float(kCellSize * i), 0,
                                     -15872.0f + float(kCellSize * j));
                    int x, y;
                    if (!pipe.projectPoint(planeToView, p, x, y)) continue;
                    // Counted from the centre point, where i = 31 gives 0. A dot takes the major
                    // colour when its row or its column is a multiple of 8: i = 39 gives n = 8, at
                    // x = 4096, so that whole column is major.
                    const int n = i - 31, m = j - 31;
                    const uint16_t colour = n % 8 == 0 || m % 8 == 0   ? kDotMajor
                                            : n % 4 == 0 || m % 4 == 0 ? kDotMiddle
                                                                       : kDotMinor;
                    pipe.putPixel(x, y, colour);
                }
            }
            break;
        }
        case 2:
            drawEdges();
            drawPlaneLine(corners[0], corners[2], kGridMajor);
            drawPlaneLine(corners[1], corners[3], kGridMajor);
            break;
        default:
            break;
    }
    closeDrawingGroup();
}

void CroomMode::drawCursor(const CmodeInput& input) {
    // Must come before the cursor is converted below, or the cross and the range would trail the
    // mouse by a frame.
    updateCursor(input.position);
    cursorBlink ^= 1;
    const Cvector3 q = worldToPlane(cursor);
    if (!dragActive) {
        if (!isToolActive(SELECT_SIDE) && !isToolActive(HIDE) && !isToolActive(SELECT_TEXTURE)) {
            drawPlaneLine({kHalf, 0, q.z}, {-kHalf, 0, q.z}, kYellow);
            drawPlaneLine({q.x, 0, kHalf}, {q.x, 0, -kHalf}, kYellow);
            // The third line runs along the plane's normal, so it stands upright only while the
            // plane is horizontal.
            drawPlaneLine({q.x, kHalf, q.z}, {q.x, -kHalf, q.z}, kYellow);
            if (cursorBlink) {
                // The cursor's cell, centred on its grid point.
                const CcellCoord c = Cscene::worldToCell(cursor.x, cursor.y, cursor.z);
                // Cells are centred on multiples of 512, with cell kGridCentre at world 0, and
                // reach 256 each way. The box is built in world axes, so it stays aligned with the
                // blocks however the work plane is turned.
                const Cvector3 centre(float((double(c.x) - kGridCentre) * kCellSize),
                                      float((double(c.y) - kGridCentre) * kCellSize),
                                      float((double(c.z) - kGridCentre) * kCellSize));
                Cvector3 corner[8];
                // The bits of k choose the side on x, y and z: k = 5 has bits 0 and 2 set and
                // gives +256, -256, +256.
                for (int k = 0; k < 8; ++k)
                    corner[k] =
                        centre + Cvector3(k & 1 ? 256.0f : -256.0f, k & 2 ? 256.0f : -256.0f,
                                          k & 4 ? 256.0f : -256.0f);
                // Each edge joins two corners whose numbers differ in one bit; the three rows run
                // along x, y and z in turn.
                static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7},
                                                      {0, 2}, {1, 3}, {4, 6}, {5, 7},
                                                      {0, 4}, {1, 5}, {2, 6}, {3, 7}};
                for (const auto& e : kEdges) drawWorldLine(corner[e[0]], corner[e[1]], kRed);
            }
        }
    } else {
        const uint16_t colour = cursorBlink ? kRed : kBlack;
        const Cvector3 s = worldToPlane(dragStart);
        // Both ends are flattened onto the plane as it is now, so the rectangle follows a plane
        // that is moved or turned during the drag.
        const Cvector3 rectangle[4] = {{s.x, 0, s.z}, {q.x, 0, s.z}, {q.x, 0, q.z}, {s.x, 0, q.z}};
        for (int i = 0; i < 4; ++i) drawPlaneLine(rectangle[i], rectangle[(i + 1) % 4], colour);
        if (sideMask & CblockCell::WALL) {
            // One cell high, or two with Ctrl, matching the second layer of walls that
            // applyCompanions adds.
            const float height = input.ctrl ? 1024.0f : 512.0f;
            for (int i = 0; i < 4; ++i) {
                const Cvector3 top(rectangle[i].x, height, rectangle[i].z);
                const Cvector3 nextTop(rectangle[(i + 1) % 4].x, height, rectangle[(i + 1) % 4].z);
                drawPlaneLine(rectangle[i], top, colour);
                drawPlaneLine(top, nextTop, colour);
            }
        }
        const Ccamera& camera = *g_curCamera;
        // The ends are drawn at their real world positions, so a start point that no longer lies
        // on the plane shows apart from the rectangle.
        g_pipeline->drawPoint3d(dragStart - camera.position, colour, camera.rotation);
        g_pipeline->drawPoint3d(cursor - camera.position, colour, camera.rotation);
    }
    closeDrawingGroup();
}

void CroomMode::drawAxisCross() {
    drawWorldLine(viewCentre + Cvector3(-64, 0, 0), viewCentre + Cvector3(64, 0, 0), kRed);
    drawWorldLine(viewCentre + Cvector3(0, -64, 0), viewCentre + Cvector3(0, 64, 0), kGreen);
    drawWorldLine(viewCentre + Cvector3(0, 0, -64), viewCentre + Cvector3(0, 0, 64), kBlue);
    closeDrawingGroup();
}

void CroomMode::drawInstanceMarkers() {
    const Ccamera& camera = *g_curCamera;
    // No filter is applied: hidden and distant instances get a marker as well.
    for (const CsceneInstance* instance = g_scene.instances; instance; instance = instance->next)
        g_pipeline->drawPoint3d(instance->position - camera.position, kMarker, camera.rotation);
    closeDrawingGroup();
}

// --- Overlay

void CroomMode::drawAxisLabels(platform::TextContext& dc) {
    // The overlay text does not need the pipeline, so this is tested here again and only the
    // labels are dropped without it.
    if (!g_pipeline) return;
    struct Label {
        Cvector3 along;
        const char* text;
        uint8_t r, g, b;
    };
    static constexpr Label kLabels[] = {
        {{64, 0, 0}, "x", 255, 0, 0}, {{0, 64, 0}, "y", 0, 255, 0}, {{0, 0, 64}, "z", 0, 0, 255}};
    const Ccamera& camera = *g_curCamera;
    for (const Label& label : kLabels) {
        int x, y;
        // The labels sit at the positive ends of the lines from drawAxisCross. When the projection
        // fails, x and y hold nothing usable and the label is skipped.
        if (!g_pipeline->projectPoint(camera.rotation, viewCentre + label.along - camera.position,
                                      x, y))
            continue;
        dc.setTextColour(label.r, label.g, label.b);
        dc.textOut(x, y, label.text);
    }
}

void CroomMode::drawOverlay(platform::TextContext& dc, const CmodeInput& input) {
    dc.setBackgroundMode(platform::TextContext::Background::transparent);
    const int h = dc.fontHeight();
    dc.setTextColour(255, 255, 255);
    // The voice commands keep the last phrase they recognised.
    const char* phrase = voice.get().lastText();
    if (const CsceneInstance* current = g_scene.current) {
        const CcellCoord cell = Cscene::worldToCell(cursor.x, cursor.y, cursor.z);
        // Copied into a string because the format below needs a terminated one, which a view does
        // not promise.
        const std::string name(current->object ? current->object->nameView() : "");
        char line[256];
        // The three numbers are the cursor's cell, not the instance's. The last pair is the
        // instance's offset from the view centre in whole cells, cut towards zero: 1300 gives 2
        // and -300 gives 0. A line too long for the buffer is cut off, not overrun.
        std::snprintf(line, sizeof line, "<%s>[Room] Instance:(%s) %d,%d,%d s:%d,v:%d [%d,%d]",
                      phrase, name.c_str(), cell.x, cell.y, cell.z, facesDrawn, verticesDrawn,
                      truncToInt((current->position.x - viewCentre.x) / kCellSize),
                      truncToInt((current->position.z - viewCentre.z) / kCellSize));
        dc.textOut(2, 2, line);
    } else if (*phrase) {
        // The phrase heard shows also before a room is loaded, as the answer to speaking.
        dc.textOut(2, 2, std::string("<") + phrase + ">[Room]");
    } else {
        dc.textOut(2, 2, "[Room]");
    }
    drawAxisLabels(dc);
    dc.setTextColour(64, 180, 230);
    dc.textOut(2, h + 3, Ccamera::typeName(g_curCamera->type));
    // The rows are h + 1 apart: with a font height of 16 they start at 2, 19 and 36.
    overlayToolNames(dc, h + 3 + h + 1, h + 1, input);
    // A fresh context draws opaque text: leave it as it was given.
    dc.setBackgroundMode(platform::TextContext::Background::opaque);
}

void CroomMode::overlayToolNames(platform::TextContext& dc, int y, int lineHeight,
                                 const CmodeInput& input) const {
    dc.setTextColour(230, 180, 64);
    const bool shift = input.shift, ctrl = input.ctrl;
    const char* name = nullptr;
    // The first match wins, so the order of these tests is the priority when several tools are
    // active; a side mask, for example, hides CLEAR CUBE.
    if (isToolActive(ADD_LIGHT)) {
        name = "ADD LIGHT";
    } else if (isToolActive(SELECT_TEXTURE)) {
        name = "SELECT TEXTURE";
    } else if (isToolActive(APPLY_TEXTURE)) {
        name = "APPLY TEXTURE";
    } else if (isToolActive(PLACE_AXIS)) {
        name = "PLACE AXIS";
    } else if (isToolActive(HIDE)) {
        name = shift ? "UNHIDE" : "HIDE";
    } else if (sideMask != 0) {
        struct Side {
            int32_t bit;
            const char *set, *setCtrl, *clear, *clearCtrl;
        };
        // The ceiling texts are the same with Ctrl because applyCompanions adds nothing for a
        // ceiling alone.
        static constexpr Side kSides[] = {
            {CblockCell::WALL, "SET WALL", "SET DOUBLE-WALL", "CLEAR WALL", "CLEAR DOUBLE-WALL"},
            {CblockCell::FLOOR, "SET FLOOR", "SET FLOOR-CEILING", "CLEAR FLOOR",
             "CLEAR FLOOR-CEILING"},
            {CblockCell::CEILING, "SET CEILING", "SET CEILING", "CLEAR CEILING", "CLEAR CEILING"},
        };
        for (const Side& side : kSides) {
            if (!(sideMask & side.bit)) continue;
            dc.textOut(
                2, y,
                shift ? (ctrl ? side.clearCtrl : side.clear) : (ctrl ? side.setCtrl : side.set));
            // Sides can be combined, so each set bit gets its own row: walls and floors with Ctrl
            // show SET DOUBLE-WALL above SET FLOOR-CEILING.
            y += lineHeight;
        }
        return;
    } else if (isToolActive(CLEAR_CUBE)) {
        name = "CLEAR CUBE";
    } else if (isToolActive(SELECT_SIDE)) {
        name = ctrl ? "SELECT CENTER" : "SELECT SIDE";
    } else if (isToolActive(BLOC_COPY)) {
        name = "BLOC COPY";
    } else if (!anyTool() && ctrl) {
        // Modifiers have a meaning of their own only while no tool is active. Ctrl is tested
        // before Shift alone, so both together read CLONE.
        name = shift ? "CLONE" : "TRANS";
    } else if (!anyTool() && shift) {
        name = "ADD";
    }
    if (name) dc.textOut(2, y, name);
}
