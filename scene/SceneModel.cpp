#include "scene/SceneModel.h"

#include <algorithm>
#include <cstring>

#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "foundation/VectorFile.h"
#include "platform/File.h"
#include "scene/Chunk.h"

int g_anchorHot = 0;
CsceneModel g_undoModel;
CsceneModel g_undoSwapModel;

namespace {

Cmatrix34 rotationOf(const Cvector3& angles) {
    Cmatrix34 m;
    return m.fromEuler(angles);
}

Cmatrix34 transposed(const Cmatrix34& rotation) {
    Cmatrix34 t;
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
    updateCorners();
}

void CsceneModel::copyFrom(const CsceneModel& source) {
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
    std::copy(std::begin(source.boxCorners), std::end(source.boxCorners), boxCorners);
}

void CsceneModel::updateCorners() {
    const Cvector3& n = boxMinimum;
    const Cvector3& x = boxMaximum;
    const Cvector3 corners[8] = {{n.x, n.y, x.z}, {x.x, n.y, x.z}, {x.x, n.y, n.z},
                                 {n.x, n.y, n.z}, {n.x, x.y, x.z}, {x.x, x.y, x.z},
                                 {x.x, x.y, n.z}, {n.x, x.y, n.z}};
    std::copy(std::begin(corners), std::end(corners), boxCorners);

    const float e = float(gridExtent);
    for (Cvector3* p : {&pivot, &anchor}) {
        float* c = &p->x;
        const float* high = &boxMaximum.x;
        const float* low = &boxMinimum.x;
        for (int axis = 0; axis < 3; ++axis)
            if (c[axis] > e * high[axis]) c[axis] = e * high[axis];
        for (int axis = 0; axis < 3; ++axis)
            if (c[axis] < e * low[axis]) c[axis] = e * low[axis];
    }
}

void CsceneModel::replaceTexture(int oldBank, int newBank) {
    for (int32_t f = 0; f < mesh.faceCount; ++f)
        if (mesh.faces[f].texture == oldBank)
            mesh.faces[f].texture = static_cast<uint16_t>(newBank);
}

Cvector3 CsceneModel::worldToModel(Cvector3 p) const {
    return transposed(rotationOf(rotation)).rotate(p - position);
}

Cvector3 CsceneModel::modelToWorld(Cvector3 q) const {
    return rotationOf(rotation).rotate(q) + position;
}

Cvector3 CsceneModel::worldToWork(Cvector3 p) const {
    Cmatrix34 inverse;
    workFrame.inverse(inverse);
    return inverse.transform(p - pivot);
}

Cvector3 CsceneModel::workToWorld(Cvector3 q) const {
    return workFrame.transform(q) + pivot;
}

Cvector3 CsceneModel::worldToCamera(Cvector3 p) const {
    return g_curCamera->rotation.transform(p - g_curCamera->position);
}

Cvector3 CsceneModel::cameraToWorld(Cvector3 q) const {
    Cmatrix34 inverse;
    g_curCamera->rotation.inverse(inverse);
    return inverse.transform(q) + g_curCamera->position;
}

void CsceneModel::write(platform::File& file) const {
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
    Cmesh body;
    body.readBody(file);
    std::memcpy(name, storedName, sizeof name);
    boxMinimum = low;
    boxMaximum = high;
    mesh = std::move(body);
    updateCorners();
    return 0;
}

// --- Drawing through the pipeline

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

void CsceneModel::setViewAxis(int axis) {
    viewAxis = axis;
    const bool hasHot =
        hotVertex >= 0 && hotVertex < std::min(mesh.vertexCount, mesh.vertexCapacity());
    const Cvector3 hot = hasHot ? Cvector3(mesh.vertices[hotVertex].x, mesh.vertices[hotVertex].y,
                                           mesh.vertices[hotVertex].z)
                                : cursor;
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
