// Mesh editing on the edited model: adding, duplicating, extruding, dragging and deleting
// vertices; building and deleting faces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "foundation/Plane.h"
#include "foundation/Random.h"
#include "platform/Ui.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// Arrays grow by this many elements once they are full but for one.
constexpr int kGrowth = 32;

// A colour of three draws of the shared generator, alpha 64.
Ccolour randomColour() {
    // The draws go red, green, blue, so another order would give other colours from the same
    // generator state; each cast keeps the low eight bits.
    const int r = randomNext();
    const int g = randomNext();
    const int b = randomNext();
    return Ccolour{uint8_t(b), uint8_t(g), uint8_t(r), 64};
}

}  // namespace

// --- Growth

bool CsceneModel::canAddVertices(int n) const {
    // The sum is made in 64 bits, so a huge n cannot wrap round and pass the test.
    return int64_t(mesh.vertexCount) + n <= kMaxMeshVertices;
}

// Returns the new vertex's index, or -1 after telling the user when the mesh is at its limit;
// callers must check for -1 before using the result as an index.
int CsceneModel::appendVertex(const Cvector3& p) {
    if (!canAddVertices(1)) {
        platform::showMessage(kTooManyVertices);
        return -1;
    }
    // Growth starts while one slot is still free: with room for 32, the call that finds 31
    // vertices first makes room for 64. Growing can move the arrays, so no reference into them
    // should be held across this call.
    if (mesh.vertexCount >= mesh.vertexCapacity() - 1)
        mesh.resize(mesh.vertexCapacity() + kGrowth, mesh.faceCapacity());
    const int v = mesh.vertexCount++;
    setVertexPosition(v, p);
    return v;
}

// Callers hand in a local copy, not an element of mesh.faces, because growing the array could move
// the element away under the reference. There is no upper limit here, unlike for vertices.
void CsceneModel::appendFace(const Cface& face) {
    if (mesh.faceCount >= mesh.faceCapacity() - 1)
        mesh.resize(mesh.vertexCapacity(), mesh.faceCapacity() + kGrowth);
    mesh.faces[mesh.faceCount++] = face;
}

// --- Adding and duplicating vertices

int CsceneModel::addVertexAtCursor() {
    return appendVertex(cursor);
}

int CsceneModel::addVertex(const Cvector3& p) {
    return appendVertex(p);
}

// A picked vertex takes the whole selection with it, while an unpicked one is copied alone and
// walls is ignored.
int CsceneModel::duplicateVertex(int v, int walls) {
    if (!isVertex(v)) return -1;
    if (isPicked(v)) return extrudePicked(v, walls);
    return appendVertex(vertexPosition(v));
}

// Returns the copy of key, or -1 when key is not a valid pick. Both counts are taken before
// anything is appended, so indices below vertexCount are originals and those from it upwards are
// copies.
int CsceneModel::extrudePicked(int key, int walls) {
    const int vertexCount = mesh.vertexCount;
    const int faceCount = mesh.faceCount;
    // Each pick once: the distinct valid entries.
    std::vector<int> picks;
    for (int i = 0; i < g_vertexSelectionCount; ++i) {
        const int v = g_vertexSelection[i];
        if (isVertex(v) && std::find(picks.begin(), picks.end(), v) == picks.end())
            picks.push_back(v);
    }
    // The copies are checked first, so that nothing is half extruded.
    if (!canAddVertices(int(picks.size()))) {
        platform::showMessage(kTooManyVertices);
        return -1;
    }
    // copyOf maps an original vertex to its copy, -1 where it was not picked; listed lets a face
    // that uses several picks enter faces only once.
    std::vector<int> copyOf(size_t(vertexCount), -1);
    std::vector<char> listed(size_t(faceCount), 0);
    std::vector<int> faces;
    int result = -1;
    for (int v : picks) {
        copyOf[v] = appendVertex(vertexPosition(v));
        if (v == key) result = copyOf[v];
        for (int f = 0; f < faceCount; ++f)
            if (!listed[f] && faceUsesVertex(v, f)) {
                listed[f] = 1;
                faces.push_back(f);
            }
    }
    const int n = g_vertexSelectionCount;
    if (walls) {
        // A last entry equal to the first marks a closed outline and is not an edge start of its
        // own. Picks 4, 7, 9, 4 give m = 3 and the edges 4-7, 7-9, 9-4; picks 4, 7, 9 give the
        // same three, because the modulo wraps the last one round.
        const bool closed = n > 1 && g_vertexSelection[0] == g_vertexSelection[n - 1];
        const int m = closed ? n - 1 : n;
        for (int k = 0; k < m; ++k) {
            const int a = g_vertexSelection[k], b = g_vertexSelection[(k + 1) % n];
            // isVertex alone is not enough here: a stale entry equal to the old vertex count
            // became valid when the copies were appended, yet lies past the end of copyOf.
            if (!isVertex(a) || !isVertex(b) || a >= vertexCount || b >= vertexCount) continue;
            // The wall over edge a-b is two triangles meeting on the diagonal from a's copy to b.
            // Their corner order is not final, since addTriangle turns each one towards the
            // camera.
            addTriangle(a, copyOf[a], b);
            addTriangle(b, copyOf[a], copyOf[b]);
        }
    } else {
        // Without walls, a face is repeated on the copies only when all its corners were picked;
        // it keeps its colour, texture and attributes, and the original face stays too.
        for (int f : faces) {
            Cface face = mesh.faces[f];
            bool allPicked = true;
            for (int k = 0; k < face.corners(); ++k)
                allPicked = allPicked && face.index[k] < vertexCount && copyOf[face.index[k]] >= 0;
            if (!allPicked) continue;
            for (int k = 0; k < face.corners(); ++k)
                face.index[k] = uint16_t(copyOf[face.index[k]]);
            appendFace(face);
        }
    }
    // The selection moves to the copies, so a drag that follows pulls them away and leaves the
    // originals. Repeated entries map to the same copy, which keeps a closed outline closed.
    for (int i = 0; i < n; ++i) {
        const int v = g_vertexSelection[i];
        if (v >= 0 && v < vertexCount && copyOf[v] >= 0) g_vertexSelection[i] = copyOf[v];
    }
    return result;
}

// --- Deleting

void CsceneModel::deleteFace(int f) {
    if (!isFace(f)) return;
    // Later faces move down one place in order, so a loop that deletes face f must look at f again
    // before advancing.
    std::copy(mesh.faces.begin() + f + 1, mesh.faces.begin() + mesh.faceCount,
              mesh.faces.begin() + f);
    --mesh.faceCount;
    faceRemoved(f);
}

void CsceneModel::deleteVertex(int v, CmousePoint mouse) {
    if (!isVertex(v)) return;
    // Positions move down; colours and tag bytes stay where they are.
    for (int i = v; i + 1 < mesh.vertexCount; ++i) setVertexPosition(i, vertexPosition(i + 1));
    for (int f = 0; f < mesh.faceCount;) {
        if (faceUsesVertex(v, f)) {
            deleteFace(f);
            continue;
        }
        // Indices above v follow their vertices down: deleting 5 turns corners 3, 6, 9 into 3, 5,
        // 8. kNoCorner is a marker, not an index, and must stay as it is.
        Cface& face = mesh.faces[f];
        for (int k = 0; k < face.corners(); ++k)
            if (face.index[k] != kNoCorner && face.index[k] > v) --face.index[k];
        ++f;
    }
    --mesh.vertexCount;
    vertexRemoved(v);
    // The old hot index may now name another vertex, so it is looked up again from the mouse
    // position.
    hotVertex = nearestVertexOnScreen(float(mouse.x), float(mouse.y));
    // The watcher is told last, when the mesh is already renumbered; v is the index the vertex had
    // before.
    g_scene.meshEditWatcher().vertexDeleted(*this, v);
}

void CsceneModel::deletePicked(CmousePoint mouse) {
    // The deletions renumber the selection themselves: work on a copy of it.
    std::vector<int32_t> entries(g_vertexSelection, g_vertexSelection + g_vertexSelectionCount);
    clearPicks();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t p = entries[i];
        // A repeat of a deleted pick (-1) deletes nothing and moves nothing down.
        if (p < 0) continue;
        // Entries still to come are renumbered as the mesh will be: 2, 5, 2, 7 becomes 4, -1, 6
        // after deleting 2, then 6 becomes 5 after deleting 4.
        for (size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j] > p)
                --entries[j];
            else if (entries[j] == p)
                entries[j] = -1;
        }
        deleteVertex(p, mouse);
    }
    clearPicks();
}

// --- Dragging

void CsceneModel::beginDrag(int walls, bool shiftHeld) {
    if (!isVertex(hotVertex)) return;
    if (!isOnWorkPlane(vertexPosition(hotVertex))) cycleViewAxis();
    // From here the copy is dragged, not the original. It is -1 when the vertex limit stopped the
    // copying, hence the second check below.
    if (shiftHeld || walls) hotVertex = duplicateVertex(hotVertex, walls);
    draggedVertex = hotVertex;
    if (!isVertex(draggedVertex)) return;
    dragStart = vertexPosition(draggedVertex);
    const Cvector3 w = worldToWork(dragStart);
    g_lastCursor[0] = w.x;
    g_lastCursor[1] = w.z;
}

void CsceneModel::endDrag() {
    draggedVertex = -1;
}

namespace {

// The cursor's direction from the anchor's foot, on the work plane: the work-x and work-z parts
// of C - A over the length of (C.x - A.x, C.y, C.z - A.z), left as they are at length 0.
void directionFromFoot(const Cvector3& c, const Cvector3& a, float& ux, float& uz) {
    ux = c.x - a.x;
    uz = c.z - a.z;
    const float length = Cvector3(ux, c.y, uz).length();
    // An offset of (3, 0, 4) gives 0.6 and 0.8. At length 0 both parts are 0, which sends a
    // constrained drag to the foot itself.
    if (length != 0) {
        ux /= length;
        uz /= length;
    }
}

}  // namespace

void CsceneModel::dragVertex(int constrained) {
    if (!isVertex(draggedVertex)) return;
    const Cvector3 v = vertexPosition(draggedVertex);
    if (!isOnWorkPlane(v)) return;
    Cvector3 target = cursor;
    if (constrained) {
        const Cvector3 a = workAnchor();
        const Cvector3 w = worldToWork(v);
        const Cvector3 c = worldToWork(cursor);
        // The distance from the anchor's foot is kept and only the direction follows the cursor: a
        // vertex at offset (5, 0, 0) with the cursor at offset (6, 0, 8) goes to (3, 0, 4).
        const float r = Cvector3(w.x - a.x, w.y, w.z - a.z).length();
        float ux, uz;
        directionFromFoot(c, a, ux, uz);
        target = workToWorld(Cvector3(a.x + r * ux, w.y, a.z + r * uz));
    }
    if (!isPicked(draggedVertex)) {
        setVertexPosition(draggedVertex, target);
        return;
    }
    // All picks get the dragged vertex's own shift, so it lands on the target and the group keeps
    // its shape.
    const Cvector3 offset = target - v;
    movePicks([&](const Cvector3& p) { return p + offset; });
}

void CsceneModel::dragRotatePicked() {
    if (!isVertex(draggedVertex)) return;
    const Cvector3 v = vertexPosition(draggedVertex);
    if (!isOnWorkPlane(v)) return;
    if (!isPicked(draggedVertex)) {
        // A vertex outside the selection has no group to turn, so it swings round the anchor
        // alone.
        dragVertex(1);
        return;
    }
    const Cvector3 a = workAnchor();
    const Cvector3 w = worldToWork(v);
    // d1 is where the vertex stands now and d2, of the same r, where the cursor wants it. As d1 is
    // read afresh on each call, a call adds only the turn still lacking.
    const Cvector3 d1(w.x - a.x, w.y, w.z - a.z);
    const float r = d1.length();
    float ux, uz;
    directionFromFoot(worldToWork(cursor), a, ux, uz);
    const Cvector3 d2(r * ux, w.y, r * uz);
    Cmatrix34 to, from, fromInverse, turn;
    to.lookAt(Cvector3(), d2);
    from.lookAt(Cvector3(), d1);
    from.inverse(fromInverse);
    matMultiply(turn, to, fromInverse);
    Cvector3 angles;
    turn.eulerAngles(angles);
    rotatePicked(angles);
}

// --- Building faces

void CsceneModel::buildFaceFromCollected(int v) {
    if (v < 0) v = hotVertex;
    if (!isVertex(v)) return;
    // At most three may be waiting, so the write below stays within the four entries used.
    collectedCount = std::clamp(collectedCount, 0, 3);
    // Collecting a vertex a second time abandons the face begun so far.
    if (std::find(collectedVertices, collectedVertices + collectedCount, v) !=
        collectedVertices + collectedCount) {
        collectedCount = 0;
        return;
    }
    collectedVertices[collectedCount++] = v;
    if (collectedCount == 4) {
        addQuad(collectedVertices[0], collectedVertices[1], collectedVertices[2],
                collectedVertices[3]);
        collectedCount = 0;
    }
}

void CsceneModel::buildTriangleIfThree() {
    // Any other count builds nothing, and the collection is emptied either way.
    if (collectedCount == 3)
        addTriangle(collectedVertices[0], collectedVertices[1], collectedVertices[2]);
    collectedCount = 0;
}

namespace {

// A built face turns towards the camera: its normal, seen through the view matrix alone,
// points back at the eye.
void faceTheCamera(Cface& face, const Cmesh& mesh) {
    Cplane plane;
    plane.fromFace(face, mesh.vertices.data());
    // A normal is a direction, so only the camera's rotation applies, not its position.
    Cvector3 n = g_curCamera->rotation.rotate(plane.normal());
    n.normalize();
    if (n.z >= 0) face.reverse();
}

}  // namespace

// Returns the new face count, which is the new face's index plus one, or -1 for an invalid corner;
// in that case no colour is drawn from the shared generator.
int CsceneModel::addTriangle(int a, int b, int c) {
    if (!isVertex(a) || !isVertex(b) || !isVertex(c)) return -1;
    Cface face = Cface::makeTriangle(0, randomColour(), uint16_t(a), uint16_t(b), uint16_t(c));
    faceTheCamera(face, mesh);
    appendFace(face);
    return mesh.faceCount;
}

// The corners must run round the outline, since a and c, like b and d, end up opposite each other.
// The result is read as for addTriangle.
int CsceneModel::addQuad(int a, int b, int c, int d) {
    if (!isVertex(a) || !isVertex(b) || !isVertex(c) || !isVertex(d)) return -1;
    Cface face =
        Cface::makeQuad(0, randomColour(), uint16_t(a), uint16_t(b), uint16_t(c), uint16_t(d));
    faceTheCamera(face, mesh);
    appendFace(face);
    return mesh.faceCount;
}

void CsceneModel::fanFromPicks() {
    if (g_vertexSelectionCount < 3) return;
    const int a = g_vertexSelection[0];
    // Every triangle starts at the first pick: 1, 2, 3, 4 gives 1-2-3 and 1-3-4.
    for (int k = 0; k + 2 < g_vertexSelectionCount; ++k) {
        const int b = g_vertexSelection[k + 1], c = g_vertexSelection[k + 2];
        if (a != b && b != c) addTriangle(a, b, c);
    }
    clearPicks();
}
