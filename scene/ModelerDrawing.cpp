// What the Modeler view draws of the edited model besides its mesh: the work-plane grid, the
// anchor's axes, the cursor, the vertices, the picks, the face being built and the outlines.
#include "scene/ModelerDrawing.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "platform/TextContext.h"
#include "scene/DrawingColours.h"
#include "scene/SceneModel.h"

// Flipped by drawVertices each time it draws the hot vertex, so the blinking follows the number of
// redraws, not the clock.
int g_hotVertexBlink = 0;
int g_selectedFaceBlink = 0;
std::vector<int32_t> g_vertexUseCount;

namespace {

using namespace drawing_colours;

// The modeler's own drawing colours, 5-6-5.
constexpr uint16_t kLockedGuide = 0x7BC0;
// A vertex is used when at least one face corner refers to it. Unused ones are red, at full red
// (31 of 31) on the work plane and 24 of 31 off it; used ones are near white on it and dark grey
// off it.
constexpr uint16_t kOnPlaneUsed = 0xFFDF;
constexpr uint16_t kOnPlaneUnused = 0xF800;
constexpr uint16_t kOffPlaneUsed = 0x4208;
constexpr uint16_t kOffPlaneUnused = 0xC000;
constexpr uint16_t kPickedOnPlane = 0x421F;
constexpr uint16_t kPickedOffPlane = 0x4218;
constexpr uint16_t kCollected = 0xFE08;

// A vertex this near the work plane is drawn as lying on it.
constexpr float kOnPlaneDrawing = 0.001f;

}  // namespace

void closeDrawingGroup() {
    if (!g_pipeline) return;
    g_pipeline->faceQueue().flush();
    g_pipeline->endFrame();
    g_pipeline->beginFrame(1);
}

// --- Lines and points

void CmodelDrawing::drawModelLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    g_pipeline->drawLine3d(model_.modelToWorld(a) - camera.position,
                           model_.modelToWorld(b) - camera.position, colour, camera.rotation);
}

void CmodelDrawing::drawModelPoint(const Cvector3& p, uint16_t colour) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    g_pipeline->drawPoint3d(model_.modelToWorld(p) - camera.position, colour, camera.rotation);
}

void CmodelDrawing::drawLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    // workToWorld gives a point that drawModelLine still puts through modelToWorld, so its result
    // counts as model space here.
    drawModelLine(model_.workToWorld(a), model_.workToWorld(b), colour);
}

// --- Grid, axes, box

void CmodelDrawing::drawGrid(int style) {
    if (!g_pipeline) return;
    int xLow, xHigh, yLow, yHigh, zLow, zHigh;
    model_.gridRangeX(xLow, xHigh, yLow, yHigh, zLow, zHigh);
    // A step of 0 would divide by zero in the loops below.
    const int s = std::max(model_.gridStep, 1);
    const auto border = [&] {
        const Cvector3 corners[4] = {{float(xLow), 0, float(zLow)},
                                     {float(xHigh), 0, float(zLow)},
                                     {float(xHigh), 0, float(zHigh)},
                                     {float(xLow), 0, float(zHigh)}};
        for (int k = 0; k < 4; ++k) drawLine(corners[k], corners[(k + 1) % 4], kGridMajor);
    };
    switch (style) {
        case 0:
            // i numbers grid lines, not units, and the division drops the fraction towards zero:
            // with s = 8 and zLow = -20 it starts at -2, so the first line lies at -16.
            for (int i = zLow / s; i <= zHigh / s; ++i) {
                const float z = float(int64_t(i) * s);
                drawLine({float(xLow), 0, z}, {float(xHigh), 0, z},
                         byIndex(i, kGridMajor, kGridMiddle, kGridMinor));
            }
            for (int i = xLow / s; i <= xHigh / s; ++i) {
                const float x = float(int64_t(i) * s);
                drawLine({x, 0, float(zLow)}, {x, 0, float(zHigh)},
                         byIndex(i, kGridMajor, kGridMiddle, kGridMinor));
            }
            break;
        case 1: {
            border();
            // Work space through the pivot, the model's placement and the camera, in one matrix.
            Cmatrix34 workToModel = model_.workFrame, toView;
            workToModel.setPosition(model_.workFrame.position() + model_.pivot);
            matMultiply(toView, workToModel, model_.modelToView());
            // The dots keep off the border drawn above: a range of -32 to 32 with s = 8 gives -3
            // to 3.
            for (int i = zLow / s + 1; i < zHigh / s; ++i) {
                for (int j = xLow / s + 1; j < xHigh / s; ++j) {
                    int x, y;
                    const Cvector3 p(float(int64_t(j) * s), 0, float(int64_t(i) * s));
                    if (!g_pipeline->projectPoint(toView, p, x, y)) continue;
                    // Multiples of 8 must be tested first, being multiples of 4 too: i = 8, j = 3
                    // gives a major dot, i = 4, j = 3 a middle one. A negative multiple also
                    // leaves the remainder 0, so the pattern runs on across the origin.
                    const uint16_t colour = i % 8 == 0 || j % 8 == 0   ? kDotMajor
                                            : i % 4 == 0 || j % 4 == 0 ? kDotMiddle
                                                                       : kDotMinor;
                    g_pipeline->putPixel(x, y, colour);
                }
            }
            break;
        }
        case 2:
            border();
            break;
        default:
            break;
    }
    // Outside the switch, so a style that draws no grid still shows the selected face and closes
    // the group.
    drawSelectedFace(model_.selectedFace);
    closeDrawingGroup();
}

namespace {

// Each colour stands here twice, 5-6-5 for the line and 8 bits a channel for the letter; change
// both together.
struct Axis {
    Cvector3 unit;
    uint16_t colour;
    const char* letter;
    uint8_t r, g, b;
};
constexpr Axis kAxes[3] = {{{1, 0, 0}, kRed, "x", 255, 0, 0},
                           {{0, 1, 0}, kGreen, "y", 0, 255, 0},
                           {{0, 0, 1}, kBlue, "z", 0, 0, 255}};
constexpr float kAxisHalfLength = 32.0f;

}  // namespace

void CmodelDrawing::drawAxes() {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    // Only the anchor goes through the model's placement. The unit vectors are added in world
    // space, so the axes do not turn with the model.
    const Cvector3 a = model_.modelToWorld(model_.anchor);
    for (const Axis& axis : kAxes)
        g_pipeline->drawLine3d(a - axis.unit * kAxisHalfLength - camera.position,
                               a + axis.unit * kAxisHalfLength - camera.position, axis.colour,
                               camera.rotation);
    closeDrawingGroup();
}

void CmodelDrawing::drawAxisLetters(platform::TextContext& dc) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    const Cvector3 a = model_.modelToWorld(model_.anchor);
    for (const Axis& axis : kAxes) {
        int x, y;
        // The letter goes to the positive end only, and is left out when that end cannot be
        // projected, since x and y are then not to be used.
        if (!g_pipeline->projectPoint(camera.rotation,
                                      a + axis.unit * kAxisHalfLength - camera.position, x, y))
            continue;
        dc.setTextColour(axis.r, axis.g, axis.b);
        dc.textOut(x, y, axis.letter);
    }
}

int CmodelDrawing::pickFace(int pick, CmousePoint mouse, const Cvector3& at, const Cvector3& angles,
                            const void* owner) {
    if (!g_pipeline) return -1;
    const int face =
        g_pipeline->pickFace(model_.mesh, pick, mouse, at, angles, owner, *g_curCamera);
    // Stored as it comes, whether or not it is a face; drawSelectedFace checks it with isFace
    // before use. Without pick the selection stays.
    if (pick) model_.selectedFace = face;
    return face;
}

void CmodelDrawing::drawBox(uint16_t colour, const Cvector3& at, const Cvector3& angles) {
    // Set before the pipeline check, so the model moves even when nothing can be drawn.
    model_.position = at;
    model_.rotation = angles;
    if (!g_pipeline) return;
    // Four edges round corners 0 to 3, four round 4 to 7, then four joining i to i + 4. boxCorners
    // must keep that order or the lines cut across the box.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const Ccamera& camera = *g_curCamera;
    const float e = float(model_.gridExtent);
    Cvector3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = model_.modelToWorld(model_.boxCorners[i] * e) - camera.position;
    for (const auto& edge : kEdges)
        g_pipeline->drawLine3d(corners[edge[0]], corners[edge[1]], colour, camera.rotation);
}

void CmodelDrawing::drawBoxAtPosition(uint16_t colour) {
    drawBox(colour, model_.position, model_.rotation);
}

void CmodelDrawing::drawCursor(int snap, int showHeight, int xLock, int zLock, CmousePoint mouse) {
    Cvector3 c;
    int xLow, xHigh, yLow, yHigh, zLow, zHigh;
    // Comes before the pipeline check, so the cursor is updated even when its guide lines cannot
    // be drawn.
    model_.updateCursor(c, snap, xLow, xHigh, yLow, yHigh, zLow, zHigh, xLock, zLock, mouse);
    if (!g_pipeline) return;
    drawLine({float(xLow), 0, c.z}, {float(xHigh), 0, c.z}, xLock ? kLockedGuide : kYellow);
    drawLine({c.x, 0, float(zLow)}, {c.x, 0, float(zHigh)}, zLock ? kLockedGuide : kYellow);
    drawLine({c.x, float(yLow), c.z}, {c.x, float(yHigh), c.z}, kYellow);
    if (showHeight && model_.isVertex(model_.hotVertex)) {
        const Cvector3 v = model_.vertexPosition(model_.hotVertex);
        const float d = model_.workHeight(v);
        if (d != 0) {
            // The height is measured along the work normal, so going back by d along it gives the
            // point of the plane straight under the vertex: with d = 5, five units back. A
            // negative d goes the other way.
            const Cvector3 foot = v - model_.workNormal() * d;
            drawModelLine(foot, v, kRed);
            drawModelPoint(foot, kRed);
        }
    }
    if (model_.isVertex(model_.draggedVertex)) {
        drawModelLine(model_.dragStart, model_.vertexPosition(model_.draggedVertex), kRed);
        drawModelPoint(model_.dragStart, kRed);
    }
    closeDrawingGroup();
}

// --- Vertices

void CmodelDrawing::drawVertices(int mode, CmousePoint mouse) {
    const int n = std::max(model_.mesh.vertexCount, 0);
    // Counting starts from zero on every call. A corner index at or past the vertex count is
    // skipped below, as it would write beyond the array.
    g_vertexUseCount.assign(size_t(n), 0);
    for (int f = 0; f < model_.mesh.faceCount; ++f) {
        const Cface& face = model_.mesh.faces[f];
        for (int k = 0; k < face.corners(); ++k)
            if (face.index[k] < n) ++g_vertexUseCount[face.index[k]];
    }
    // Set even without a pipeline. drawCursor, drawPicked and drawCollected read it, so this call
    // goes before them if they are to follow the current mouse.
    model_.hotVertex = model_.nearestVertexOnScreen(float(mouse.x), float(mouse.y));
    if (!g_pipeline) return;
    for (int v = 0; v < n; ++v) {
        const Cvector3 p = model_.vertexPosition(v);
        const bool used = g_vertexUseCount[v] > 0;
        if (v == model_.hotVertex) {
            g_hotVertexBlink ^= 1;
            drawModelPoint(p, g_hotVertexBlink ? kYellow : kBlack);
        } else if (std::fabs(model_.workHeight(p)) < kOnPlaneDrawing) {
            if (mode >= 1) drawModelPoint(p, used ? kOnPlaneUsed : kOnPlaneUnused);
        } else if (mode == 2) {
            drawModelPoint(p, used ? kOffPlaneUsed : kOffPlaneUnused);
        }
    }
    closeDrawingGroup();
}

void CmodelDrawing::drawPicked(int) {
    for (int i = 0; i < g_vertexSelectionCount; ++i) {
        const int v = g_vertexSelection[i];
        // The hot vertex is skipped, else the pick's colour drawn over it would hide its blinking.
        if (!model_.isVertex(v) || v == model_.hotVertex) continue;
        const Cvector3 p = model_.vertexPosition(v);
        drawModelPoint(p, std::fabs(model_.workHeight(p)) < kOnPlaneDrawing ? kPickedOnPlane
                                                                            : kPickedOffPlane);
    }
}

void CmodelDrawing::drawCollected() {
    const int n = std::clamp(model_.collectedCount, 0, 4);
    for (int i = 0; i < n; ++i)
        if (!model_.isVertex(model_.collectedVertices[i])) return;
    if (n == 0) return;
    for (int i = 0; i + 1 < n; ++i)
        drawModelLine(model_.vertexPosition(model_.collectedVertices[i]),
                      model_.vertexPosition(model_.collectedVertices[i + 1]), kCollected);
    // A line runs on from the last collected vertex to the hot one: three collected vertices give
    // two segments plus this one.
    if (model_.isVertex(model_.hotVertex))
        drawModelLine(model_.vertexPosition(model_.collectedVertices[n - 1]),
                      model_.vertexPosition(model_.hotVertex), kCollected);
}

void CmodelDrawing::drawSelectedFace(int f) {
    if (!model_.isFace(f)) return;
    // Flips only for a valid face. Two calls per picture would show the outline in every picture,
    // and it would stop blinking.
    g_selectedFaceBlink ^= 1;
    if (!g_selectedFaceBlink) return;
    const Cface& face = model_.mesh.faces[f];
    const int n = face.corners();
    for (int k = 0; k < n; ++k) {
        const int a = face.index[k], b = face.index[(k + 1) % n];
        if (model_.isVertex(a) && model_.isVertex(b))
            drawModelLine(model_.vertexPosition(a), model_.vertexPosition(b), kYellow);
    }
}

void CmodelDrawing::drawTextureFaceOutline(int f) {
    if (!model_.isFace(f)) return;
    const Cface& face = model_.mesh.faces[f];
    const int n = face.corners();
    for (int k = 0; k < n; ++k) {
        // The remainder closes the outline: a triangle gives 0-1, 1-2 and 2-0.
        const int a = face.index[k], b = face.index[(k + 1) % n];
        // An edge with a bad end also loses the mark of its first corner; k still counts on, so
        // the other corners keep their own colours.
        if (!model_.isVertex(a) || !model_.isVertex(b)) continue;
        drawModelLine(model_.vertexPosition(a), model_.vertexPosition(b), kTextureFaceOutline);
        drawModelPoint(model_.vertexPosition(a), kTextureCornerColours[k]);
    }
}
