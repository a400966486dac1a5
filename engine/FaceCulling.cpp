// Which faces reach the queue: back faces, faces off the screen or behind the near plane and
// faces lost in the fog are culled; the others get their corners' fog alphas.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/FaceQueue.h"
#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"

namespace {

constexpr float kFogStartSquared = Cpipeline3d::kFogStart * Cpipeline3d::kFogStart;
constexpr float kFarSquared = Cpipeline3d::kFarDistance * Cpipeline3d::kFarDistance;

// Screen positions beyond this are off any screen; holding them there keeps the area products
// inside 64 bits.
constexpr int64_t kFarOffScreen = int64_t(1) << 30;

int64_t held(int32_t value) {
    return std::clamp<int64_t>(value, -kFarOffScreen, kFarOffScreen);
}

// The vertex indices of the four corner slots A, B, C, D of the tests: a triangle's D is A, and
// a point or line repeats its corners, which changes neither the outcodes nor the extremes.
struct CornerSlots {
    uint16_t index[4];
};

CornerSlots cornerSlots(const Cface& face, int corners) {
    static constexpr int kSlotCorner[5][4] = {
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 2, 0}, {0, 1, 2, 3}};
    CornerSlots slots;
    for (int k = 0; k < 4; ++k) slots.index[k] = face.index[kSlotCorner[corners][k]];
    return slots;
}

// 1 when every slot lies off the same side: the outcode sum starting at 3 reaches 7 or -1.
bool allOffOneSide(const CrenderVertex* run, const CornerSlots& s, int32_t CrenderVertex::*axis,
                   int limit) {
    int64_t code = 3;
    for (uint16_t i : s.index) {
        const int64_t p = run[i].*axis;
        if (p < 0) --code;
        if (p > limit) ++code;
    }
    return code == 7 || code == -1;
}

uint8_t fogAlpha(const CrenderVertex& v, float focalX) {
    const float dx = v.x / focalX;
    const float d2 = dx * dx + v.z * v.z;
    if (d2 <= kFogStartSquared) return 255;
    if (!(d2 < kFarSquared)) return 0;  // beyond the far distance, or not a number
    const float fogged = (d2 - kFogStartSquared) / (kFarSquared - kFogStartSquared) * 255.0f;
    return static_cast<uint8_t>(255 - roundToInt(fogged));
}

}  // namespace

bool CfaceQueue::passesVisibility(const CrenderVertex* run, const Cface& face, int corners,
                                  bool fogCull, float& depth) const {
    const CornerSlots s = cornerSlots(face, corners);
    const CrenderVertex* farthest = &run[s.index[0]];
    const CrenderVertex* nearest = farthest;
    bool anyBehind = false;
    for (uint16_t i : s.index) {
        const CrenderVertex* v = &run[i];
        // A depth that is not finite has no place in the picture and no usable crossing point.
        if (!std::isfinite(v->z)) return false;
        if (v->z > farthest->z) farthest = v;
        if (v->z < nearest->z) nearest = v;
        anyBehind |= v->behind != 0;
    }
    if (fogCull && !(Cpipeline3d::kFarDistance > nearest->z)) return false;
    if (farthest->behind) return false;
    depth = farthest->z;
    if (anyBehind) {
        // Crossing the near plane: the screen positions are not all valid, test in view space.
        if (corners < 3) return false;
        const CrenderVertex &a = run[s.index[0]], &b = run[s.index[1]], &c = run[s.index[2]];
        const float e1x = b.x - c.x, e1y = b.y - c.y, e1z = b.z - c.z;
        const float e2x = b.x - a.x, e2y = b.y - a.y, e2z = b.z - a.z;
        const float nx = e2y * e1z - e2z * e1y;
        const float ny = e2z * e1x - e2x * e1z;
        const float nz = e2x * e1y - e2y * e1x;
        return nx * farthest->x + ny * farthest->y + nz * farthest->z > 1.0f;
    }
    if (allOffOneSide(run, s, &CrenderVertex::screenX, pipeline_.screenWidth()) ||
        allOffOneSide(run, s, &CrenderVertex::screenY, pipeline_.screenHeight()))
        return false;
    if (corners < 3) return true;
    const CrenderVertex &a = run[s.index[0]], &b = run[s.index[1]], &c = run[s.index[2]];
    const int64_t area = (held(b.screenX) - held(a.screenX)) * (held(c.screenY) - held(b.screenY)) -
                         (held(b.screenY) - held(a.screenY)) * (held(c.screenX) - held(b.screenX));
    return area > 1;
}

int CfaceQueue::isFaceVisible(const CrenderVertex* run, const Cface& face) const {
    const int corners = queueCornerCount(face);
    float depth;
    return corners > 0 && run &&
                   passesVisibility(run, face, corners, pipeline_.isFogEnabled(), depth)
               ? 1
               : 0;
}

void CfaceQueue::cullAndQueue(CrenderVertex* run, const Cface& face, bool fogOn) {
    const int corners = queueCornerCount(face);
    float depth;
    if (corners == 0 || !passesVisibility(run, face, corners, false, depth)) return;
    if (fogOn) {
        const CornerSlots s = cornerSlots(face, corners);
        bool allFogged = true;
        for (uint16_t i : s.index) {
            CrenderVertex& v = run[i];
            if (v.fogAlpha == -1) v.fogAlpha = fogAlpha(v, pipeline_.focalX());
            allFogged &= v.fogAlpha == 0;
        }
        if (allFogged) return;
    }
    add(face, run, depth);
}

void CfaceQueue::cullAndQueueFace(CrenderVertex* run, const Cface& face) {
    if (run) cullAndQueue(run, face, pipeline_.isFogEnabled() != 0);
}

void CfaceQueue::cullAndQueueFaces(CrenderVertex* run, int vertexCount, const Cface* faces,
                                   int count) {
    if (!run || count <= 0) return;
    const bool fogOn = pipeline_.isFogEnabled() != 0;
    for (int i = 0; i < count; ++i) {
        const Cface& face = faces[i];
        if (faceGroupFilter_ != -1 &&
            (face.texture != faceGroupFilter_ || !(face.attributes & kFaceTextured)))
            continue;
        const int corners = queueCornerCount(face);
        bool inRun = true;
        for (int k = 0; k < corners; ++k) inRun &= face.index[k] < vertexCount;
        if (inRun) cullAndQueue(run, face, fogOn);
    }
}
