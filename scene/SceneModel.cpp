/*
 * Holds a model's editing defaults, converts points between its coordinate spaces, and stores it
 * as a "3DF" chunk. Points go from mesh space through rotation and position to the world, then
 * through the current camera to view space. The work plane is a separate frame around pivot,
 * itself in mesh space. Code that changes the box must call updateCorners afterwards, because the
 * corners, pivot and anchor depend on it.
 */
#include "scene/SceneModel.h"

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "foundation/VectorFile.h"
#include "platform/File.h"
#include "scene/Chunk.h"

namespace {

Cmatrix34 rotationOf(const Cvector3& angles) {
    Cmatrix34 m;
    return m.fromEuler(angles);
}

Cmatrix34 transposed(const Cmatrix34& rotation) {
    Cmatrix34 t;
    // A pure rotation's inverse is its transpose; the position is then zeroed so that only the
    // turn remains.
    rotation.inverse(t);
    return t.setPosition(Cvector3());
}

}  // namespace

CsceneModel::CsceneModel(int32_t vertexCapacity, int32_t faceCapacity) : CsceneObject(MODEL) {
    mesh.allocate(vertexCapacity, faceCapacity);
    resetView();
}

void CsceneModel::resetView() {
    rotation = Cvector3();
    position = Cvector3(0, 256, 0);
    workFrame.setIdentity();
    pivot = cursor = anchor = Cvector3();
    viewAxis = 0;
    faceAligned = 0;
    gridLineCount = 16;
    gridStep = 32;
    gridExtent = 256;
    boxMinimum = Cvector3(-1, -1, -1);
    boxMaximum = Cvector3(1, 1, 1);
    hotVertex = selectedFace = draggedVertex = -1;
    collectedCount = 0;
    textureWindowFace = previousTextureWindowFace = -1;
    // Comes last: it reads the box and clamps the pivot and anchor set above.
    updateCorners();
}

void CsceneModel::copyFrom(const CsceneModel& source) {
    // The arrays must be large enough before the copies below, which write through begin() and add
    // no elements.
    mesh.resize(source.mesh.vertexCapacity(), source.mesh.faceCapacity());
    mesh.vertexCount = source.mesh.vertexCount;
    mesh.faceCount = source.mesh.faceCount;
    std::copy(source.mesh.vertices.begin(), source.mesh.vertices.begin() + source.mesh.vertexCount,
              mesh.vertices.begin());
    std::copy(source.mesh.faces.begin(), source.mesh.faces.begin() + source.mesh.faceCount,
              mesh.faces.begin());
    rotation = source.rotation;
    position = source.position;
    workFrame = source.workFrame;
    pivot = source.pivot;
    viewAxis = source.viewAxis;
    anchor = source.anchor;
    gridLineCount = source.gridLineCount;
    gridStep = source.gridStep;
    gridExtent = source.gridExtent;
    boxMinimum = source.boxMinimum;
    boxMaximum = source.boxMaximum;
    // Copied as they are, without updateCorners, so the pivot and anchor are not clamped again.
    std::copy(std::begin(source.boxCorners), std::end(source.boxCorners), boxCorners);
}

void CsceneModel::updateCorners() {
    const Cvector3& n = boxMinimum;
    const Cvector3& x = boxMaximum;
    // Corner k + 4 lies straight above corner k. The default box gives corner 0 = (-1, -1, 1) and
    // corner 4 = (-1, 1, 1).
    const Cvector3 corners[8] = {{n.x, n.y, x.z}, {x.x, n.y, x.z}, {x.x, n.y, n.z},
                                 {n.x, n.y, n.z}, {n.x, x.y, x.z}, {x.x, x.y, x.z},
                                 {x.x, x.y, n.z}, {n.x, x.y, n.z}};
    std::copy(std::begin(corners), std::end(corners), boxCorners);

    pivot = clampToBox(pivot);
    anchor = clampToBox(anchor);
}

Cvector3 CsceneModel::vertexPosition(int v) const {
    const Cvertex& p = mesh.vertices[v];
    return {p.x, p.y, p.z};
}

void CsceneModel::setVertexPosition(int v, const Cvector3& p) {
    Cvertex& vertex = mesh.vertices[v];
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
}

float CsceneModel::workHeight(const Cvector3& p) const {
    // With normal (0, 1, 0) and pivot y 32, a point at y 40 gives 8 and one at y 20 gives -12.
    return vecDot(workNormal(), p - pivot);
}

void CsceneModel::replaceTexture(int oldBank, int newBank) {
    for (int32_t f = 0; f < mesh.faceCount; ++f)
        if (mesh.faces[f].texture == oldBank)
            mesh.faces[f].texture = static_cast<uint16_t>(newBank);
}

Cvector3 CsceneModel::worldToModel(Cvector3 p) const {
    // Undoes modelToWorld in reverse order: the position comes off before the rotation is turned
    // back.
    return transposed(rotationOf(rotation)).rotate(p - position);
}

Cvector3 CsceneModel::modelToWorld(Cvector3 q) const {
    return rotationOf(rotation).rotate(q) + position;
}

Cvector3 CsceneModel::worldToWork(Cvector3 p) const {
    Cmatrix34 inverse;
    workFrame.inverse(inverse);
    // Model rotation and position play no part, so p is in the same mesh coordinates as pivot.
    return inverse.transform(p - pivot);
}

Cvector3 CsceneModel::workToWorld(Cvector3 q) const {
    return workFrame.transform(q) + pivot;
}

Cvector3 CsceneModel::worldToCamera(Cvector3 p) const {
    // g_curCamera is dereferenced unchecked, so it must be set before this call.
    return g_curCamera->rotation.transform(p - g_curCamera->position);
}

Cvector3 CsceneModel::cameraToWorld(Cvector3 q) const {
    Cmatrix34 inverse;
    g_curCamera->rotation.inverse(inverse);
    return inverse.transform(q) + g_curCamera->position;
}

Cmatrix34 CsceneModel::modelToView() const {
    const Ccamera& camera = *g_curCamera;
    Cmatrix34 placement, view;
    // Subtracting the camera position here leaves only its rotation to apply, matching
    // modelToWorld followed by worldToCamera.
    placement.fromEulerAndPosition(rotation, position - camera.position);
    return matMultiply(view, placement, camera.rotation);
}

void CsceneModel::write(platform::File& file) const {
    // The field order must match read. The corners are not stored, as read derives them from the
    // box.
    writeChunkHeader(file, "3DF");
    writeNameField(file, name, sizeof name);
    writeVector3(file, boxMinimum);
    writeVector3(file, boxMaximum);
    mesh.writeBody(file);
}

int CsceneModel::read(platform::File& file) {
    readChunkHeader(file, "3DF");
    char storedName[kObjectNameSize];
    readNameField(file, storedName, sizeof storedName);
    const Cvector3 low = readVector3(file);
    const Cvector3 high = readVector3(file);
    // Everything is read into locals first, so an exception part way leaves the model unchanged.
    Cmesh body;
    body.readBody(file);
    std::memcpy(name, storedName, sizeof name);
    boxMinimum = low;
    boxMaximum = high;
    mesh = std::move(body);
    updateCorners();
    return 0;
}
