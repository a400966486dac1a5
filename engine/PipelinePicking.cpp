// Drawing meshes through the pipeline and finding the queued face under a screen point.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "engine/Camera.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "foundation/Mesh.h"

namespace {

// The face's own corner count can disagree with its indices; only what was checked when it was
// queued may be read. Queued points and lines have no area to point at.
bool contains(const CqueueEntry& entry, int x, int y, float nearPlane) {
    const Cface& face = *entry.face;
    return face.cornerCount >= 3 && face.cornerCount <= entry.corners &&
           face.containsScreenPoint(entry.vertices, x, y, nearPlane);
}

// The view depth of the face at a screen point inside it: 1/z is linear on the screen, so it is
// interpolated over the fan triangle that holds the point. A face with no area there keeps its
// depth key. Only faces wholly in front of the near plane are picked, so every corner's screen
// position is valid.
float depthUnder(const CqueueEntry& entry, int x, int y) {
    const Cface& face = *entry.face;
    const CrenderVertex* run = entry.vertices;
    const CrenderVertex& a = run[face.index[0]];
    for (int k = 1; k + 1 < face.cornerCount; ++k) {
        const CrenderVertex& b = run[face.index[k]];
        const CrenderVertex& c = run[face.index[k + 1]];
        const double abx = double(b.screenX) - a.screenX, aby = double(b.screenY) - a.screenY;
        const double acx = double(c.screenX) - a.screenX, acy = double(c.screenY) - a.screenY;
        const double apx = double(x) - a.screenX, apy = double(y) - a.screenY;
        const double area = abx * acy - aby * acx;
        if (area == 0.0) continue;
        const double wb = (apx * acy - apy * acx) / area;
        const double wc = (abx * apy - aby * apx) / area;
        const bool last = k + 2 >= face.cornerCount;
        if (!last && (wb < 0.0 || wc < 0.0 || wb + wc > 1.0)) continue;
        const double reciprocal =
            (1.0 - wb - wc) / double(a.z) + wb / double(b.z) + wc / double(c.z);
        if (reciprocal > 0.0 && std::isfinite(reciprocal)) return float(1.0 / reciprocal);
    }
    return entry.depth;
}

// Every pick answers the face the user sees: the nearest under the point, found by its depth
// there (a far corner says nothing about which of two overlapping faces is in front). Among equal
// depths the first in queue order wins.
template <class Accept>
const CqueueEntry* nearestEntry(const CfaceQueue& queue, float nearPlane, int x, int y,
                                Accept accept) {
    float best = std::numeric_limits<float>::infinity();
    const CqueueEntry* result = nullptr;
    for (int bucket = queue.lowestUsedBucket(); bucket <= queue.highestUsedBucket(); ++bucket)
        for (int i = queue.bucketHead(bucket); i >= 0; i = queue.entry(i).next) {
            const CqueueEntry& entry = queue.entry(i);
            if (!accept(entry) || !contains(entry, x, y, nearPlane)) continue;
            const float depth = depthUnder(entry, x, y);
            // An infinite or undefined depth is never the nearest.
            if (depth < best) {
                best = depth;
                result = &entry;
            }
        }
    return result;
}

}  // namespace

const Cface* Cpipeline3d::pick(int x, int y) const {
    const CqueueEntry* entry =
        nearestEntry(queue_, nearPlane_, x, y, [](const CqueueEntry&) { return true; });
    return entry ? entry->face : nullptr;
}

const void* Cpipeline3d::pickNearest(Cpoint2 p) const {
    auto owner = [](const CqueueEntry& entry) -> const void* {
        if (!entry.vertices[0].owner || (entry.face->attributes & kFaceRemappedCorners))
            return nullptr;
        return entry.vertices[entry.face->index[0]].owner;
    };
    const CqueueEntry* entry = nearestEntry(
        queue_, nearPlane_, p.x, p.y, [&](const CqueueEntry& e) { return owner(e) != nullptr; });
    return entry ? owner(*entry) : nullptr;
}

void Cpipeline3d::queueMesh(const Cmesh& mesh, const Cmatrix34& m, const void* owner) {
    if (mesh.vertexCount <= 0 || mesh.faceCount <= 0) return;
    const int vertexCount = std::min(mesh.vertexCount, mesh.vertexCapacity());
    const int faceCount = std::min(mesh.faceCount, mesh.faceCapacity());
    CrenderVertex* run = transformVertices(m, mesh.vertices.data(), vertexCount, owner);
    queue_.cullAndQueueFaces(run, vertexCount, mesh.faces.data(), faceCount);
}

int Cpipeline3d::pickFace(const Cmesh& mesh, int pick, CmousePoint mouse, const Cvector3& position,
                          const Cvector3& angles, const void* owner, const Ccamera& camera) {
    if (mesh.vertexCount > 0 && mesh.faceCount > 0) {
        Cmatrix34 placement, m;
        placement.fromEulerAndPosition(angles, position - camera.position);
        matMultiply(m, placement, camera.rotation);
        queueMesh(mesh, m, owner);
    }
    if (!pick || mesh.faceCount <= 0) return -1;
    const Cface* face = this->pick(mouse.x, mouse.y);
    const Cface* first = mesh.faces.data();
    const int faceCount = std::min(mesh.faceCount, mesh.faceCapacity());
    if (std::less_equal<const Cface*>()(first, face) &&
        std::less<const Cface*>()(face, first + faceCount))
        return int(face - first);
    return -1;
}
