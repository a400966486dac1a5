// What the Modeler view draws of the edited model besides its mesh: the work-plane grid, the
// anchor's axes, the cursor, the vertices, the picks, the face being built and the outlines;
// and what the mouse points at: the cursor on the work plane, the hot vertex, the anchor.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Camera.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "platform/InputState.h"
#include "platform/TextContext.h"
#include "scene/DrawingColours.h"
#include "scene/SceneModel.h"

int g_anchorHot = 0;
int g_hotVertexBlink = 0;
int g_selectedFaceBlink = 0;
std::vector<int32_t> g_vertexUseCount;
float g_lastCursor[2] = {};

namespace {

using namespace drawing_colours;

// The modeler's own drawing colours, 5-6-5.
constexpr uint16_t kLockedGuide = 0x7BC0;
constexpr uint16_t kOnPlaneUsed = 0xFFDF;
constexpr uint16_t kOnPlaneUnused = 0xF800;
constexpr uint16_t kOffPlaneUsed = 0x4208;
constexpr uint16_t kOffPlaneUnused = 0xC000;
constexpr uint16_t kPickedOnPlane = 0x421F;
constexpr uint16_t kPickedOffPlane = 0x4218;
constexpr uint16_t kCollected = 0xFE08;

// A vertex this near the work plane is drawn as lying on it.
constexpr float kOnPlaneDrawing = 0.001f;
// A point this near the work plane lies on it for the tools.
constexpr float kOnPlaneTools = 0.1f;

void orderRange(int& low, int& high) {
    if (low > high) std::swap(low, high);
}

// A box range in work units: e times the two ends, truncated toward zero, low end first.
void boxRange(float e, float a, float b, int& low, int& high) {
    low = truncToInt(e * a);
    high = truncToInt(e * b);
    orderRange(low, high);
}

// Model space into the current camera's view space, as one matrix.
Cmatrix34 modelToView(const CsceneModel& model) {
    const Ccamera& camera = *g_curCamera;
    Cmatrix34 placement, view;
    placement.fromEulerAndPosition(model.rotation, model.position - camera.position);
    return matMultiply(view, placement, camera.rotation);
}

// The distance, at a view-space point's depth, between the point and the mouse ray through
// (mx, my) from the screen centre; none for a point behind the eye.
std::optional<float> rayDistance(const Cvector3& p, float mx, float my) {
    if (!(p.z > 0)) return std::nullopt;
    const float dx = p.z * mx / g_pipeline->focalX() - p.x;
    const float dy = p.z * my / g_pipeline->focalY() - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void closeDrawingGroup() {
    if (!g_pipeline) return;
    g_pipeline->faceQueue().flush();
    g_pipeline->endFrame();
    g_pipeline->beginFrame(1);
}

// --- Ranges, lines and points

void CsceneModel::gridRangeX(int& xLow, int& xHigh, int& yLow, int& yHigh, int& zLow,
                             int& zHigh) const {
    const float e = float(gridExtent);
    const Cvector3& n = boxMinimum;
    const Cvector3& x = boxMaximum;
    switch (viewAxis) {
        case 1:
            boxRange(e, n.x, x.x, xLow, xHigh);
            boxRange(e, n.y, x.y, zLow, zHigh);
            boxRange(e, -x.z, -n.z, yLow, yHigh);
            break;
        case 2:
            boxRange(e, n.y, x.y, xLow, xHigh);
            boxRange(e, n.z, x.z, zLow, zHigh);
            boxRange(e, -x.x, -n.x, yLow, yHigh);
            break;
        default:
            boxRange(e, n.x, x.x, xLow, xHigh);
            boxRange(e, n.z, x.z, zLow, zHigh);
            boxRange(e, n.y, x.y, yLow, yHigh);
            break;
    }
}

void CsceneModel::gridRangeZ(int& zLow, int& zHigh, int& yLow, int& yHigh, int& xLow,
                             int& xHigh) const {
    gridRangeX(xLow, xHigh, yLow, yHigh, zLow, zHigh);
}

void CsceneModel::drawModelLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    g_pipeline->drawLine3d(modelToWorld(a) - camera.position, modelToWorld(b) - camera.position,
                           colour, camera.rotation);
}

void CsceneModel::drawModelPoint(const Cvector3& p, uint16_t colour) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    g_pipeline->drawPoint3d(modelToWorld(p) - camera.position, colour, camera.rotation);
}

void CsceneModel::drawLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    drawModelLine(workToWorld(a), workToWorld(b), colour);
}

int CsceneModel::isOnWorkPlane(const Cvector3& p) const {
    return std::fabs(workHeight(p)) < kOnPlaneTools ? 1 : 0;
}

// --- Grid, axes, box

void CsceneModel::drawGrid(int style) {
    if (!g_pipeline) return;
    int xLow, xHigh, yLow, yHigh, zLow, zHigh;
    gridRangeX(xLow, xHigh, yLow, yHigh, zLow, zHigh);
    const int s = std::max(gridStep, 1);
    const auto border = [&] {
        const Cvector3 corners[4] = {{float(xLow), 0, float(zLow)},
                                     {float(xHigh), 0, float(zLow)},
                                     {float(xHigh), 0, float(zHigh)},
                                     {float(xLow), 0, float(zHigh)}};
        for (int k = 0; k < 4; ++k) drawLine(corners[k], corners[(k + 1) % 4], kGridMajor);
    };
    switch (style) {
        case 0:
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
            Cmatrix34 workToModel = workFrame, toView;
            workToModel.setPosition(workFrame.position() + pivot);
            matMultiply(toView, workToModel, modelToView(*this));
            for (int i = zLow / s + 1; i < zHigh / s; ++i) {
                for (int j = xLow / s + 1; j < xHigh / s; ++j) {
                    int x, y;
                    const Cvector3 p(float(int64_t(j) * s), 0, float(int64_t(i) * s));
                    if (!g_pipeline->projectPoint(toView, p, x, y)) continue;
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
    drawSelectedFace(selectedFace);
    closeDrawingGroup();
}

namespace {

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

void CsceneModel::drawAxes() {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    const Cvector3 a = modelToWorld(anchor);
    for (const Axis& axis : kAxes)
        g_pipeline->drawLine3d(a - axis.unit * kAxisHalfLength - camera.position,
                               a + axis.unit * kAxisHalfLength - camera.position, axis.colour,
                               camera.rotation);
    closeDrawingGroup();
}

void CsceneModel::drawAxisLetters(platform::TextContext& dc) const {
    if (!g_pipeline) return;
    const Ccamera& camera = *g_curCamera;
    const Cvector3 a = modelToWorld(anchor);
    for (const Axis& axis : kAxes) {
        int x, y;
        if (!g_pipeline->projectPoint(camera.rotation,
                                      a + axis.unit * kAxisHalfLength - camera.position, x, y))
            continue;
        dc.setTextColour(axis.r, axis.g, axis.b);
        dc.textOut(x, y, axis.letter);
    }
}

int CsceneModel::pickFace(int pick, const Cvector3& at, const Cvector3& angles, const void* owner) {
    if (!g_pipeline) return -1;
    const int face = g_pipeline->pickFace(mesh, pick, at, angles, owner, *g_curCamera);
    if (pick) selectedFace = face;
    return face;
}

void CsceneModel::drawBox(uint16_t colour, const Cvector3& at, const Cvector3& angles) {
    position = at;
    rotation = angles;
    if (!g_pipeline) return;
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const Ccamera& camera = *g_curCamera;
    const float e = float(gridExtent);
    Cvector3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = modelToWorld(boxCorners[i] * e) - camera.position;
    for (const auto& edge : kEdges)
        g_pipeline->drawLine3d(corners[edge[0]], corners[edge[1]], colour, camera.rotation);
}

void CsceneModel::drawBoxAtPosition(uint16_t colour) {
    drawBox(colour, position, rotation);
}

// --- The mouse on the work plane

std::optional<Cvector3> CsceneModel::unprojectMouse(float sx, float sy) const {
    if (!g_pipeline) return std::nullopt;
    const Ccamera& camera = *g_curCamera;
    Cmatrix34 placement;
    placement.fromEuler(rotation);
    const Cvector3 n = camera.rotation.rotate(placement.rotate(workNormal()));
    const Cvector3 q = worldToCamera(modelToWorld(pivot));
    const float d = -vecDot(n, q);
    const float mx = sx - g_pipeline->centreXf();
    const float my = g_pipeline->centreYf() - sy;
    const float f = g_pipeline->focalX();
    const float z = -f * d / (n.z * f + n.y * my + n.x * mx);
    // A ray along the plane meets it nowhere, one leaving it meets it behind the eye.
    if (!std::isfinite(z) || !(z > 0)) return std::nullopt;
    const Cvector3 world = cameraToWorld(Cvector3(z * mx / f, z * my / f, z));
    if (!std::isfinite(world.x) || !std::isfinite(world.y) || !std::isfinite(world.z))
        return std::nullopt;
    return world;
}

namespace {

// To the nearest multiple of the step, halves away from zero.
float snapToStep(float c, int s) {
    const int h = s / 2;
    const double n = c > 0 ? std::trunc((double(c) + h) / s) : std::trunc((double(c) - h) / s);
    return float(n * s);
}

float clampHighFirst(float c, int low, int high) {
    if (c > float(high)) c = float(high);
    if (c < float(low)) c = float(low);
    return c;
}

}  // namespace

void CsceneModel::updateCursor(Cvector3& workPoint, int snap, int& xLow, int& xHigh, int& yLow,
                               int& yHigh, int& zLow, int& zHigh, int xLock, int zLock) {
    gridRangeX(xLow, xHigh, yLow, yHigh, zLow, zHigh);
    Cvector3 p = worldToWork(cursor);
    if (const std::optional<Cvector3> hit = unprojectMouse(float(g_mouseX), float(g_mouseY))) {
        p = worldToWork(worldToModel(*hit));
        if (snap && gridStep > 0) {
            p.x = snapToStep(p.x, gridStep);
            p.z = snapToStep(p.z, gridStep);
        }
        p.x = clampHighFirst(p.x, xLow, xHigh);
        p.z = clampHighFirst(p.z, zLow, zHigh);
    }
    p.y = 0;
    if (xLock)
        p.x = g_lastCursor[0];
    else
        g_lastCursor[0] = p.x;
    if (zLock)
        p.z = g_lastCursor[1];
    else
        g_lastCursor[1] = p.z;
    cursor = workToWorld(p);
    workPoint = p;
}

void CsceneModel::drawCursor(int snap, int showHeight, int xLock, int zLock) {
    Cvector3 c;
    int xLow, xHigh, yLow, yHigh, zLow, zHigh;
    updateCursor(c, snap, xLow, xHigh, yLow, yHigh, zLow, zHigh, xLock, zLock);
    if (!g_pipeline) return;
    drawLine({float(xLow), 0, c.z}, {float(xHigh), 0, c.z}, xLock ? kLockedGuide : kYellow);
    drawLine({c.x, 0, float(zLow)}, {c.x, 0, float(zHigh)}, zLock ? kLockedGuide : kYellow);
    drawLine({c.x, float(yLow), c.z}, {c.x, float(yHigh), c.z}, kYellow);
    if (showHeight && isVertex(hotVertex)) {
        const Cvector3 v = vertexPosition(hotVertex);
        const float d = workHeight(v);
        if (d != 0) {
            const Cvector3 foot = v - workNormal() * d;
            drawModelLine(foot, v, kRed);
            drawModelPoint(foot, kRed);
        }
    }
    if (isVertex(draggedVertex)) {
        drawModelLine(dragStart, vertexPosition(draggedVertex), kRed);
        drawModelPoint(dragStart, kRed);
    }
    closeDrawingGroup();
}

// --- Vertices

int CsceneModel::nearestVertexOnScreen(float sx, float sy) const {
    g_anchorHot = 0;
    if (!g_pipeline) return -1;
    const float mx = sx - g_pipeline->centreXf();
    const float my = g_pipeline->centreYf() - sy;
    const Cmatrix34 toView = modelToView(*this);
    const float step = float(gridStep);
    float best = FLT_MAX;
    int result = -1;
    for (int v = 0; v < mesh.vertexCount; ++v) {
        const std::optional<float> d = rayDistance(toView.transform(vertexPosition(v)), mx, my);
        if (d && *d < step && *d < best) {
            best = *d;
            result = v;
        }
    }
    const std::optional<float> d = rayDistance(toView.transform(anchor), mx, my);
    if (d && *d < step && *d < best) g_anchorHot = 1;
    return result;
}

void CsceneModel::drawVertices(int mode) {
    const int n = std::max(mesh.vertexCount, 0);
    g_vertexUseCount.assign(size_t(n), 0);
    for (int f = 0; f < mesh.faceCount; ++f) {
        const Cface& face = mesh.faces[f];
        for (int k = 0; k < face.corners(); ++k)
            if (face.index[k] < n) ++g_vertexUseCount[face.index[k]];
    }
    hotVertex = nearestVertexOnScreen(float(g_mouseX), float(g_mouseY));
    if (!g_pipeline) return;
    for (int v = 0; v < n; ++v) {
        const Cvector3 p = vertexPosition(v);
        const bool used = g_vertexUseCount[v] > 0;
        if (v == hotVertex) {
            g_hotVertexBlink ^= 1;
            drawModelPoint(p, g_hotVertexBlink ? kYellow : kBlack);
        } else if (std::fabs(workHeight(p)) < kOnPlaneDrawing) {
            if (mode >= 1) drawModelPoint(p, used ? kOnPlaneUsed : kOnPlaneUnused);
        } else if (mode == 2) {
            drawModelPoint(p, used ? kOffPlaneUsed : kOffPlaneUnused);
        }
    }
    closeDrawingGroup();
}

void CsceneModel::drawPicked(int) {
    for (int i = 0; i < g_vertexSelectionCount; ++i) {
        const int v = g_vertexSelection[i];
        if (!isVertex(v) || v == hotVertex) continue;
        const Cvector3 p = vertexPosition(v);
        drawModelPoint(
            p, std::fabs(workHeight(p)) < kOnPlaneDrawing ? kPickedOnPlane : kPickedOffPlane);
    }
}

void CsceneModel::drawCollected() {
    const int n = std::clamp(collectedCount, 0, 4);
    for (int i = 0; i < n; ++i)
        if (!isVertex(collectedVertices[i])) return;
    if (n == 0) return;
    for (int i = 0; i + 1 < n; ++i)
        drawModelLine(vertexPosition(collectedVertices[i]),
                      vertexPosition(collectedVertices[i + 1]), kCollected);
    if (isVertex(hotVertex))
        drawModelLine(vertexPosition(collectedVertices[n - 1]), vertexPosition(hotVertex),
                      kCollected);
}

void CsceneModel::drawSelectedFace(int f) {
    if (!isFace(f)) return;
    g_selectedFaceBlink ^= 1;
    if (!g_selectedFaceBlink) return;
    const Cface& face = mesh.faces[f];
    const int n = face.corners();
    for (int k = 0; k < n; ++k) {
        const int a = face.index[k], b = face.index[(k + 1) % n];
        if (isVertex(a) && isVertex(b))
            drawModelLine(vertexPosition(a), vertexPosition(b), kYellow);
    }
}

// --- The work plane

void CsceneModel::setViewAxis(int axis) {
    viewAxis = axis;
    const Cvector3 hot = isVertex(hotVertex) ? vertexPosition(hotVertex) : cursor;
    if (faceAligned) {
        pivot = hot;
        return;
    }
    static const Cvector3 kFrames[3] = {{0, 0, 0}, {-kHalfPi, 0, 0}, {0, 0, kHalfPi}};
    if (axis < 0 || axis > 2) return;
    workFrame.fromEuler(kFrames[axis]);
    const Cvector3 reference = g_anchorHot == 1 ? anchor : hot;
    pivot = Cvector3();
    // Only the coordinate across the plane follows the reference point.
    if (axis == 0) pivot.y = reference.y;
    if (axis == 1) pivot.z = reference.z;
    if (axis == 2) pivot.x = reference.x;
}

namespace {

Cvector3 cross(const Cvector3& a, const Cvector3& b) {
    Cvector3 c;
    return vecCross(c, a, b);
}

}  // namespace

bool CsceneModel::alignToFace() {
    if (!isFace(selectedFace)) return false;
    const Cface& face = mesh.faces[selectedFace];
    if (face.cornerCount < 3) return false;
    for (int k = 0; k < 3; ++k)
        if (!isVertex(face.index[k])) return false;
    const Cvector3 c0 = vertexPosition(face.index[0]);
    const Cvector3 c1 = vertexPosition(face.index[1]);
    const Cvector3 c2 = vertexPosition(face.index[2]);
    Cvector3 y = cross(c1 - c0, c2 - c0);
    // Collinear or coincident corners make no plane to align with.
    if (!y.normalize() || !std::isfinite(y.x) || !std::isfinite(y.y) || !std::isfinite(y.z))
        return false;
    Cvector3 m = cross(y, c1 - c0);
    m.normalize();
    Cvector3 z = cross(y, m);
    z.normalize();
    Cvector3 x = cross(y, z);
    x.normalize();
    workFrame.fromAxes(x, y, z);
    const Cvector3 sum = c0 + c1 + c2;
    pivot = Cvector3(sum.x / 3, sum.y / 3, sum.z / 3);
    return true;
}

void CsceneModel::cycleViewAxis() {
    if (isVertex(hotVertex) && !isOnWorkPlane(vertexPosition(hotVertex)) &&
        (g_anchorHot == 0 || !isOnWorkPlane(anchor))) {
        setViewAxis(viewAxis);
        return;
    }
    setViewAxis((viewAxis + 1) % 3);
}

void CsceneModel::toggleViewAxis(int duplicate) {
    setViewAxis(viewAxis == 0 ? 1 : 0);
    if (isVertex(hotVertex) && (g_shiftHeld || duplicate))
        hotVertex = duplicateVertex(hotVertex, duplicate);
    draggedVertex = hotVertex;
    if (isVertex(hotVertex)) dragStart = vertexPosition(hotVertex);
}
