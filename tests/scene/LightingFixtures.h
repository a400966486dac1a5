#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/Mesh.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

// Small lit scenes built in the tests: models from meshes made here, and lamps.
namespace lighting_test {

inline CsceneModel* addModel(Cscene& scene, const Cmesh& mesh, const Cvector3& position = {}) {
    CsceneInstance* instance = scene.newModelInstance(position, CsceneObject::MODEL);
    CsceneModel* model = instanceModel(instance);
    model->mesh = mesh;
    return model;
}

inline CsceneInstance* addLamp(Cscene& scene, const Cvector3& position) {
    return scene.newModelInstance(position, CsceneObject::LIGHT);
}

inline uint16_t addVertex(Cmesh& mesh, const Cvector3& p) {
    if (mesh.vertexCount == mesh.vertexCapacity())
        mesh.resize(mesh.vertexCount * 2 + 16, mesh.faceCapacity());
    Cvertex& v = mesh.vertices[size_t(mesh.vertexCount)];
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return uint16_t(mesh.vertexCount++);
}

inline void addFace(Cmesh& mesh, const Cface& face) {
    if (mesh.faceCount == mesh.faceCapacity())
        mesh.resize(mesh.vertexCapacity(), mesh.faceCount * 2 + 16);
    mesh.faces[size_t(mesh.faceCount++)] = face;
}

// A quad of the given corners, in order.
inline void addQuad(Cmesh& mesh, const Cvector3 (&c)[4], uint32_t attributes = 0) {
    const uint16_t i0 = addVertex(mesh, c[0]), i1 = addVertex(mesh, c[1]);
    const uint16_t i2 = addVertex(mesh, c[2]), i3 = addVertex(mesh, c[3]);
    addFace(mesh, Cface::makeQuad(attributes, makeColour(128, 128, 128), i0, i1, i2, i3));
}

// A square in the plane y, from -half to half on x and z, facing up (or down when flipped).
inline void addFloor(Cmesh& mesh, float half, float y, uint32_t attributes = 0,
                     bool flipped = false) {
    Cvector3 c[4] = {{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}};
    if (flipped) std::swap(c[1], c[3]);
    addQuad(mesh, c, attributes);
}

// A closed box of side 2 half around the origin, each side cut into n x n quads facing in.
inline Cmesh insideOfBox(float half, int n) {
    Cmesh mesh;
    // For each side: the axis of its normal, the normal's sign, then the two axes u and v of
    // its quads, chosen so that v x u points inwards.
    struct Side {
        int axis, sign, u, v;
    };
    const Side sides[] = {{1, 1, 0, 2},  {1, -1, 2, 0}, {0, 1, 2, 1},
                          {0, -1, 1, 2}, {2, 1, 1, 0},  {2, -1, 0, 1}};
    const float step = 2 * half / float(n);
    for (const Side& side : sides)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                auto at = [&](int a, int b) {
                    float p[3];
                    p[side.axis] = side.sign > 0 ? -half : half;
                    p[side.u] = -half + step * float(a);
                    p[side.v] = -half + step * float(b);
                    return Cvector3(p[0], p[1], p[2]);
                };
                const Cvector3 c[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
                addQuad(mesh, c);
            }
    return mesh;
}

// The lighting mesh's vertex colours as words.
inline std::vector<uint32_t> vertexColours(const Cscene& scene) {
    std::vector<uint32_t> words;
    for (int32_t v = 0; v < scene.lightingMesh.vertexCount; ++v)
        words.push_back(scene.lightingMesh.vertices[size_t(v)].colour.word());
    return words;
}

}  // namespace lighting_test
