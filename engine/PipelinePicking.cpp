// Drawing meshes through the pipeline and finding the queued face under a screen point.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Camera.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "foundation/Mesh.h"
#include "platform/InputState.h"

namespace {

// The face's own corner count can disagree with its indices; only what was checked when it was
// queued may be read.
bool contains(const CqueueEntry& entry, int x, int y, float nearPlane) {
    const Cface& face = *entry.face;
    return face.cornerCount <= entry.corners &&
           face.containsScreenPoint(entry.vertices, x, y, nearPlane);
}

}  // namespace

const Cface* Cpipeline3d::pick(int x, int y) const {
    for (int bucket = 0; bucket < CfaceQueue::kBuckets; ++bucket)
        for (int i = queue_.bucketHead(bucket); i >= 0; i = queue_.entry(i).next) {
            const CqueueEntry& entry = queue_.entry(i);
            if (contains(entry, x, y, nearPlane_)) return entry.face;
        }
    return nullptr;
}

const void* Cpipeline3d::pickNearest(Cpoint2 p) const {
    int best = 268435455;
    const void* result = nullptr;
    for (int bucket = queue_.lowestUsedBucket(); bucket <= queue_.highestUsedBucket(); ++bucket)
        for (int i = queue_.bucketHead(bucket); i >= 0; i = queue_.entry(i).next) {
            const CqueueEntry& entry = queue_.entry(i);
            const Cface& face = *entry.face;
            if (!entry.vertices[0].owner || (face.attributes & kFaceRemappedCorners)) continue;
            const void* owner = entry.vertices[face.index[0]].owner;
            if (!owner || !contains(entry, p.x, p.y, nearPlane_)) continue;
            // An infinite or undefined depth is never the nearest.
            if (std::isfinite(entry.depth) && entry.depth < float(best)) {
                best = roundToInt(entry.depth);
                result = owner;
            }
        }
    return result;
}

void Cpipeline3d::queueMesh(const Cmesh& mesh, const Cmatrix34& m, const void* owner) {
    if (mesh.vertexCount <= 0 || mesh.faceCount <= 0) return;
    const int vertexCount = std::min(mesh.vertexCount, mesh.vertexCapacity());
    const int faceCount = std::min(mesh.faceCount, mesh.faceCapacity());
    CrenderVertex* run = transformVertices(m, mesh.vertices.data(), vertexCount, owner);
    queue_.cullAndQueueFaces(run, vertexCount, mesh.faces.data(), faceCount);
}

int Cpipeline3d::pickFace(const Cmesh& mesh, int pick, const Cvector3& position,
                          const Cvector3& angles, const void* owner, const Ccamera& camera) {
    if (mesh.vertexCount > 0 && mesh.faceCount > 0) {
        Cmatrix34 placement, m;
        placement.fromEulerAndPosition(angles, position - camera.position);
        matMultiply(m, placement, camera.rotation);
        queueMesh(mesh, m, owner);
    }
    if (!pick || mesh.faceCount <= 0) return -1;
    const Cface* face = this->pick(g_mouseX, g_mouseY);
    const Cface* first = mesh.faces.data();
    const int faceCount = std::min(mesh.faceCount, mesh.faceCapacity());
    if (std::less_equal<const Cface*>()(first, face) &&
        std::less<const Cface*>()(face, first + faceCount))
        return int(face - first);
    return -1;
}
