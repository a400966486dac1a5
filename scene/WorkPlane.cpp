// The modeler's work plane and the mouse on it: the editing box's ranges, the cursor under the
// mouse, the hot vertex and anchor, and the plane's orientation (view axis, face alignment).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/Camera.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "scene/SceneModel.h"

int g_anchorHot = 0;
float g_lastCursor[2] = {};

namespace {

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

// The distance, at a view-space point's depth, between the point and the mouse ray through
// (mx, my) from the screen centre; none for a point behind the eye.
std::optional<float> rayDistance(const Cvector3& p, float mx, float my) {
    if (!(p.z > 0)) return std::nullopt;
    const float dx = p.z * mx / g_pipeline->focalX() - p.x;
    const float dy = p.z * my / g_pipeline->focalY() - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// --- Ranges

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

int CsceneModel::isOnWorkPlane(const Cvector3& p) const {
    return std::fabs(workHeight(p)) < kOnPlaneTools ? 1 : 0;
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
                               int& yHigh, int& zLow, int& zHigh, int xLock, int zLock,
                               CmousePoint mouse) {
    gridRangeX(xLow, xHigh, yLow, yHigh, zLow, zHigh);
    Cvector3 p = worldToWork(cursor);
    if (const std::optional<Cvector3> hit = unprojectMouse(float(mouse.x), float(mouse.y))) {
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

int CsceneModel::nearestVertexOnScreen(float sx, float sy) const {
    g_anchorHot = 0;
    if (!g_pipeline) return -1;
    const float mx = sx - g_pipeline->centreXf();
    const float my = g_pipeline->centreYf() - sy;
    const Cmatrix34 toView = modelToView();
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

void CsceneModel::toggleViewAxis(int duplicate, bool shiftHeld) {
    setViewAxis(viewAxis == 0 ? 1 : 0);
    if (isVertex(hotVertex) && (shiftHeld || duplicate))
        hotVertex = duplicateVertex(hotVertex, duplicate);
    draggedVertex = hotVertex;
    if (isVertex(hotVertex)) dragStart = vertexPosition(hotVertex);
}
