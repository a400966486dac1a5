// Transforms of the picked vertices about the anchor, welding, face data, and the grid, pivot
// and anchor settings of the edited model.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/SceneModel.h"

namespace {

// Compares positions, not indices, so two separate vertices on one spot count as the same.
bool sameSpot(const Cvertex& a, const Cvertex& b) {
    return std::fabs(a.x - b.x) <= 0.00001f && std::fabs(a.y - b.y) <= 0.00001f &&
           std::fabs(a.z - b.z) <= 0.00001f;
}

}  // namespace

// Each valid pick is moved once, however often it is listed; the first vertex of a closed outline
// is listed twice and would otherwise be shifted by 20 instead of 10. The function takes and
// returns world positions.
void CsceneModel::movePicks(const std::function<Cvector3(const Cvector3&)>& move) {
    std::vector<char> moved(size_t(std::max(mesh.vertexCount, 0)), 0);
    for (int i = 0; i < g_vertexSelectionCount; ++i) {
        const int v = g_vertexSelection[i];
        if (!isVertex(v) || moved[v]) continue;
        moved[v] = 1;
        setVertexPosition(v, move(vertexPosition(v)));
    }
}

// --- Transforms

void CsceneModel::rotatePicked(const Cvector3& angles) {
    Cmatrix34 r;
    r.fromEuler(angles);
    // The centre is the anchor's foot on the work plane: only its x and z are subtracted and added
    // back, and its height plays no part.
    const Cvector3 a = workAnchor();
    movePicks([&](const Cvector3& position) {
        const Cvector3 p = worldToWork(position);
        const Cvector3 d = r.rotate(Cvector3(p.x - a.x, p.y, p.z - a.z));
        return workToWorld(Cvector3(a.x + d.x, d.y, a.z + d.z));
    });
}

void CsceneModel::rotatePickedAboutCentroid(const Cvector3& angles) {
    const Cvector3 saved = anchor;
    // The anchor is borrowed as the centre and put back afterwards. Without valid picks it stays
    // put and nothing is moved.
    anchorToPickCentroid();
    rotatePicked(angles);
    anchor = saved;
}

void CsceneModel::scalePicked(const Cvector3& factors, int zOnly, int xOnly) {
    // With neither switch set, all three axes are scaled; with both, x and z but not y.
    const bool all = !zOnly && !xOnly;
    const Cvector3 a = workAnchor();
    movePicks([&](const Cvector3& position) {
        // Unlike in rotatePicked, the anchor's height counts too. With the anchor at x = 10 and a
        // factor of 2, a vertex at 14 goes to 18.
        Cvector3 d = worldToWork(position) - a;
        if (xOnly || all) d.x *= factors.x;
        if (all) d.y *= factors.y;
        if (zOnly || all) d.z *= factors.z;
        return workToWorld(a + d);
    });
}

void CsceneModel::mirrorPicked(const Cvector3& axes) {
    const Cvector3 a = workAnchor();
    movePicks([&](const Cvector3& position) {
        const Cvector3 p = worldToWork(position);
        Cvector3 d(p.x - a.x, p.y, p.z - a.z);
        // Any non-zero value mirrors its axis; the size is ignored. Height is mirrored in the work
        // plane, not at the anchor.
        if (axes.x != 0) d.x = -d.x;
        if (axes.y != 0) d.y = -d.y;
        if (axes.z != 0) d.z = -d.z;
        return workToWorld(Cvector3(a.x + d.x, d.y, a.z + d.z));
    });
    // Mirroring one axis turns a face's winding round, so faces with all corners picked are
    // reversed to match.
    flipPickedFaces();
}

void CsceneModel::spherizePicked(const Cvector3& axes) {
    if (g_vertexSelectionCount < 1 || !isVertex(g_vertexSelection[0])) return;
    const Cvector3 a = workAnchor();
    const int first = g_vertexSelection[0];
    const Cvector3 firstPosition = vertexPosition(first);
    // The radius is read before anything moves, because the first pick is moved with the others
    // and put back at the end.
    const float r = (worldToWork(firstPosition) - a).length();
    movePicks([&](const Cvector3& position) {
        const Cvector3 d = worldToWork(position) - a;
        Cvector3 u = d;
        const float length = d.length();
        // A vertex on the anchor has no direction and stays there. With radius 10, the offset (3,
        // 0, 4) becomes (6, 0, 8), or (6, 0, 4) when only x is chosen.
        if (length != 0) vecDiv(u, d, length);
        const Cvector3 p((axes.x != 0 ? r * u.x : d.x), (axes.y != 0 ? r * u.y : d.y),
                         (axes.z != 0 ? r * u.z : d.z));
        return workToWorld(a + p);
    });
    // The first pick gives the radius and stays where it was.
    setVertexPosition(first, firstPosition);
}

void CsceneModel::projectToWorkPlane() {
    if (!isVertex(hotVertex)) return;
    const float s = workHeight(vertexPosition(hotVertex));
    if (s == 0) return;
    // The shift is measured at the hot vertex alone. Picks moved with it keep their shape, so they
    // need not land on the plane themselves.
    const Cvector3 offset = workNormal() * -s;
    if (!isPicked(hotVertex)) {
        setVertexPosition(hotVertex, vertexPosition(hotVertex) + offset);
        return;
    }
    movePicks([&](const Cvector3& p) { return p + offset; });
}

void CsceneModel::respacePicked() {
    const int n = g_vertexSelectionCount;
    if (n < 3 || n > 63) return;
    // All positions are copied first, so targets are measured along the old line even after some
    // picks have moved. One invalid pick ends the call before anything has changed.
    std::vector<Cvector3> points;
    for (int i = 0; i < n; ++i) {
        if (!isVertex(g_vertexSelection[i])) return;
        points.push_back(vertexPosition(g_vertexSelection[i]));
    }
    float total = 0;
    for (int i = 1; i < n; ++i) total += (points[i] - points[i - 1]).length();
    // Picks that all lie on one spot have no line to spread along.
    if (!(total > 0) || !std::isfinite(total)) return;
    // The two end picks stay. For picks at x = 0, 2, 10 the step is 5, and the middle one goes 3/8
    // along the second segment, to 5.
    const float step = total / float(n - 1);
    for (int i = 1; i < n - 1; ++i) {
        const float target = float(i) * step;
        float before = 0;
        for (int k = 1; k < n; ++k) {
            const Cvector3 segment = points[k] - points[k - 1];
            const float length = segment.length();
            // Earlier segments ended at or before the target, so passing it here needs a length
            // above 0; the division is defined and coinciding picks are stepped over.
            if (before + length > target) {
                const float along = (target - before) / length;
                setVertexPosition(g_vertexSelection[i], points[k - 1] + segment * along);
                break;
            }
            before += length;
        }
    }
}

// --- Welding

void CsceneModel::weldVertices(CmousePoint mouse) {
    // A local index is needed because deleteVertex sets hotVertex anew from the mouse.
    int h = hotVertex;
    if (isVertex(h)) {
        // Vertices strictly nearer than half a grid step are welded: below 32 for a step of 64.
        const float radius = float(gridStep / 2);
        for (int k = 0; k < mesh.vertexCount;) {
            if (k == h || !((vertexPosition(k) - vertexPosition(h)).length() < radius)) {
                ++k;
                continue;
            }
            // Faces are handed to h first, since deleteVertex would delete those still using k.
            replaceVertexIndex(k, h);
            if (isVertexUsed(k)) {
                ++k;
                continue;
            }
            if (isPicked(k)) clearPicks();
            deleteVertex(k, mouse);
            // Deleting a lower vertex moves the hot one down: h = 5 becomes 4 after deleting 2. k
            // stays, as the next vertex has moved into its place.
            if (k < h) --h;
        }
    }
    // Runs without a hot vertex too, so it also clears faces that had collapsed earlier.
    removeDegenerateFaces();
}

void CsceneModel::removeDegenerateFaces() {
    for (int f = 0; f < mesh.faceCount;) {
        const Cface& face = mesh.faces[f];
        bool degenerate = false;
        for (int i = 0; i < face.corners() && !degenerate; ++i)
            for (int j = i + 1; j < face.corners() && !degenerate; ++j)
                degenerate = isVertex(face.index[i]) && isVertex(face.index[j]) &&
                             sameSpot(mesh.vertices[face.index[i]], mesh.vertices[face.index[j]]);
        if (degenerate)
            deleteFace(f);
        else
            ++f;
    }
}

// The first corner found keeps the hot vertex and each further one gets its own copy: with 20
// vertices and three uses, the copies are 20 and 21.
void CsceneModel::unshareVertices() {
    const int h = hotVertex;
    if (!isVertex(h)) return;
    bool kept = false;
    for (int f = 0; f < mesh.faceCount; ++f) {
        for (int k = 0; k < mesh.faces[f].corners(); ++k) {
            if (mesh.faces[f].index[k] != h) continue;
            if (!kept) {
                kept = true;
                continue;
            }
            const int copy = appendVertex(vertexPosition(h));
            // At the vertex limit the corners not yet reached go on sharing the hot vertex.
            if (copy < 0) return;
            mesh.faces[f].index[k] = uint16_t(copy);
        }
    }
}

// --- Face data

void CsceneModel::setPickedFacesFlags(uint32_t attributes, int32_t flags, int mode) {
    forFacesOfPicks([&](Cface& face) {
        face.flags = flags;
        // From attributes 1 and a mask of 4, mode 1 gives 5, mode 2 gives 1 and any other mode
        // gives 4. The flags are replaced in every mode.
        face.attributes = mode == 1   ? face.attributes | attributes
                          : mode == 2 ? face.attributes & ~attributes
                                      : attributes;
    });
}

void CsceneModel::setPickedFacesColour(Ccolour colour) {
    forFacesOfPicks([&](Cface& face) { face.colour = colour; });
}

// --- Grid, pivot and anchor

namespace {

int lineCount(int extent, int step) {
    // The grid reaches the extent on both sides of its middle: extent 1024 and step 128 give 16.
    // Doubling in 64 bits cannot overflow.
    return step > 0 ? int(int64_t(2) * extent / step) : 0;
}

}  // namespace

void CsceneModel::halveGridStep() {
    if (gridStep <= 8) return;
    gridStep /= 2;
    gridLineCount = lineCount(gridExtent, gridStep);
}

void CsceneModel::doubleGridStep() {
    if (gridStep >= 4096) return;
    const int old = gridStep;
    gridStep *= 2;
    gridLineCount = lineCount(gridExtent, gridStep);
    // An odd count is refused and the old step restored: extent 192 with step 64 has 6, but step
    // 128 would give 3.
    if (gridLineCount % 2 != 0) {
        gridStep = old;
        gridLineCount = lineCount(gridExtent, gridStep);
    }
}

void CsceneModel::growGrid() {
    if (gridLineCount >= 128) return;
    // One step more on each side raises the count by two, so an even count stays even.
    gridExtent += gridStep;
    gridLineCount = lineCount(gridExtent, gridStep);
}

void CsceneModel::shrinkGrid() {
    if (gridLineCount <= 4) return;
    gridExtent -= gridStep;
    gridLineCount = lineCount(gridExtent, gridStep);
}

void CsceneModel::resetAnchor() {
    pivot = anchor = Cvector3();
}

void CsceneModel::anchorFromHot(bool shiftHeld) {
    // The hot vertex is used only when it is valid and shift is held; otherwise the cursor is.
    anchor = isVertex(hotVertex) && shiftHeld ? vertexPosition(hotVertex) : cursor;
}

void CsceneModel::anchorToPickCentroid() {
    Cvector3 sum;
    int n = 0;
    for (int i = 0; i < g_vertexSelectionCount; ++i) {
        if (!isVertex(g_vertexSelection[i])) continue;
        sum = sum + vertexPosition(g_vertexSelection[i]);
        ++n;
    }
    // A vertex picked twice weighs twice: entries at x = 0, 0, 6 give 2. Without valid picks the
    // anchor is unchanged.
    if (n > 0) anchor = Cvector3(sum.x / float(n), sum.y / float(n), sum.z / float(n));
}

void CsceneModel::pivotToCursor() {
    pivot = cursor;
}

void CsceneModel::movePivot(int snap, int n) {
    // With snap, n counts grid steps, so 3 at step 64 moves 192; without it, n counts units. A
    // negative n goes against the normal.
    const float distance = float(n) * (snap ? float(gridStep) : 1.0f);
    pivot = pivot + workNormal() * distance;
}

Cvector3 CsceneModel::clampToBox(Cvector3 p) const {
    const float e = float(gridExtent);
    for (int axis = 0; axis < 3; ++axis) {
        // The box bounds are factors of the grid extent: a maximum of 1 at extent 1024 stops a
        // coordinate of 1500 at 1024.
        if (p[axis] > e * boxMaximum[axis]) p[axis] = e * boxMaximum[axis];
        if (p[axis] < e * boxMinimum[axis]) p[axis] = e * boxMinimum[axis];
    }
    return p;
}
