// The face queue's buckets, its two flush orders and the generated point and line faces.
#include "engine/FaceQueue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/FloatToInt.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"

namespace {

// A translucent face's bucket: the depth rounded, shifted right by 4, held in 0..2047. Depths
// that are not numbers or lie far off are clamped before any integer conversion.
int depthBucket(float depth) {
    if (!(depth > -1.0f)) return 0;
    if (depth >= 32768.0f) return CfaceQueue::kBuckets - 1;
    return std::clamp(roundToInt(depth) >> 4, 0, CfaceQueue::kBuckets - 1);
}

}  // namespace

CfaceQueue::CfaceQueue(Cpipeline3d& pipeline)
    : pipeline_(pipeline),
      entries_(new CqueueEntry[kEntries]()),
      generated_(new Cface[kGeneratedFaces]()),
      opaqueOrder_(new DepthKey[kEntries]()),
      pointsAndLines_(new int32_t[kEntries]()),
      translucent_(new int32_t[kEntries]()) {
    resetFrame();
}

CfaceQueue::~CfaceQueue() = default;

void CfaceQueue::resetFrame() {
    std::fill(std::begin(heads_), std::end(heads_), -1);
    entryCount_ = 0;
    lowest_ = INT_MAX;
    highest_ = INT_MIN;
    generatedCount_ = 0;
}

void CfaceQueue::add(const Cface& face, CrenderVertex* run, float depth) {
    if (entryCount_ >= kEntries || !run) return;
    const int corners = queueCornerCount(face);
    if (corners == 0) return;
    const int bucket = (face.attributes & kFaceTranslucent)
                           ? depthBucket(depth)
                           : std::min<int>(face.texture, kBuckets - 1);
    lowest_ = std::min(lowest_, bucket);
    highest_ = std::max(highest_, bucket);
    const int index = entryCount_++;
    entries_[index] = CqueueEntry{&face, run, depth, heads_[bucket], corners};
    heads_[bucket] = index;
}

int CfaceQueue::hasTranslucentCorner(const CqueueEntry& entry) const {
    const Cface& face = *entry.face;
    if (!(face.attributes & kFaceCornerAlpha)) return 0;
    for (int k = 0; k < entry.corners; ++k)
        if (entry.vertices[face.index[k]].colour.a < 255) return 1;
    return 0;
}

bool CfaceQueue::drawsAsTranslucent(const CqueueEntry& entry) const {
    return (entry.face->attributes & kFaceTranslucent) || hasTranslucentCorner(entry);
}

void CfaceQueue::flush() {
    Crenderer* renderer = pipeline_.renderer();
    if (!renderer || lowest_ > highest_) return;
    if (renderer->drawsFrontToBack())
        flushNearestFirst();
    else
        flushOpaqueThenTranslucent();
    // Emptied in both orders, so that faces queued after a flush never draw old ones again.
    std::fill(heads_ + lowest_, heads_ + highest_ + 1, -1);
    lowest_ = INT_MAX;
    highest_ = INT_MIN;
}

// A renderer without a depth buffer keeps the first colour a pixel gets, so opaque faces go
// nearest first whatever their bank. Translucent faces keep their own order (depth buckets from
// the nearest) and each comes after every opaque face nearer than it, so that those hide it.
// Points and lines come first, as their bank-0 bucket puts them.
void CfaceQueue::flushNearestFirst() {
    int lines = 0, translucent = 0, opaque = 0;
    for (int bucket = lowest_; bucket <= highest_; ++bucket)
        for (int i = heads_[bucket]; i >= 0; i = entries_[i].next) {
            const CqueueEntry& entry = entries_[i];
            if (entry.face->attributes & kFaceInvisible) continue;
            if (entry.corners < 3) {
                pointsAndLines_[lines++] = i;
            } else if (entry.face->attributes & kFaceTranslucent) {
                translucent_[translucent++] = i;
            } else {
                const float depth =
                    std::isnan(entry.depth) ? std::numeric_limits<float>::infinity() : entry.depth;
                opaqueOrder_[opaque] = DepthKey{depth, opaque, i};
                ++opaque;
            }
        }
    std::sort(opaqueOrder_.get(), opaqueOrder_.get() + opaque,
              [](const DepthKey& a, const DepthKey& b) {
                  return a.depth < b.depth || (a.depth == b.depth && a.order < b.order);
              });

    for (int k = 0; k < lines; ++k) drawEntry(pointsAndLines_[k]);
    int next = 0;
    for (int k = 0; k < translucent; ++k) {
        const float depth = entries_[translucent_[k]].depth;
        while (next < opaque && opaqueOrder_[next].depth < depth)
            drawEntry(opaqueOrder_[next++].entry);
        drawEntry(translucent_[k]);
    }
    while (next < opaque) drawEntry(opaqueOrder_[next++].entry);
}

// A renderer with a depth buffer: opaque faces grouped by bank from the highest bank down, then
// the translucent ones farthest first. Faces made translucent by their corner alphas move to
// their depth bucket first.
void CfaceQueue::flushOpaqueThenTranslucent() {
    for (int bucket = lowest_; bucket <= highest_; ++bucket) {
        int32_t* link = &heads_[bucket];
        while (*link >= 0) {
            const int i = *link;
            CqueueEntry& entry = entries_[i];
            if (hasTranslucentCorner(entry)) {
                const int target = depthBucket(entry.depth);
                if (target != bucket) {
                    *link = entry.next;
                    entry.next = heads_[target];
                    heads_[target] = i;
                    lowest_ = std::min(lowest_, target);
                    highest_ = std::max(highest_, target);
                    continue;
                }
            }
            link = &entry.next;
        }
    }
    for (int bucket = highest_; bucket >= lowest_; --bucket)
        for (int i = heads_[bucket]; i >= 0; i = entries_[i].next)
            if (!drawsAsTranslucent(entries_[i])) drawEntry(i);
    for (int bucket = highest_; bucket >= lowest_; --bucket)
        for (int i = heads_[bucket]; i >= 0; i = entries_[i].next)
            if (drawsAsTranslucent(entries_[i])) drawEntry(i);
}

Cface* CfaceQueue::nextGeneratedFace() {
    return generatedCount_ < kGeneratedFaces ? &generated_[generatedCount_++] : nullptr;
}

void CfaceQueue::queueLine3d(const Cmatrix34& m, const Cvector3& p1, const Cvector3& p2,
                             Ccolour colour) {
    const Cmatrix34 scaled = pipeline_.focalScaled(m);
    const float nearPlane = pipeline_.nearPlane();
    CrenderVertex v1{}, v2{};
    pipeline_.transformInto(v1, scaled, p1);
    pipeline_.transformInto(v2, scaled, p2);
    v1.colour = v2.colour = Ccolour{128, 128, 128, 128};
    if (!std::isfinite(v1.z) || !std::isfinite(v2.z)) return;
    if (v1.z < v2.z) std::swap(v1, v2);  // v1 the farther
    if (!(v1.z > nearPlane)) return;
    CrenderVertex second = v2;
    if (v2.z < nearPlane) {
        second =
            CrenderVertex::atDepth(v1, v2, nearPlane, pipeline_.centreXf(), pipeline_.centreYf());
        second.sourceVertex = nullptr;
        second.owner = nullptr;
        second.behind = 0;
    }
    if (generatedCount_ >= kGeneratedFaces) return;
    CrenderVertex* run = pipeline_.allocVertices(2);
    if (!run) return;
    run[0] = v1;
    run[1] = second;
    Cface* face = nextGeneratedFace();
    *face = Cface::makeSegment(0, colour, 0, 1);
    add(*face, run, v1.z);
}

void CfaceQueue::queuePoint3d(const Cmatrix34& m, const Cvector3& p, Ccolour colour) {
    if (generatedCount_ >= kGeneratedFaces) return;
    CrenderVertex* run = pipeline_.allocVertices(1);
    if (!run) return;
    CrenderVertex& v = run[0];
    pipeline_.transformInto(v, pipeline_.focalScaled(m), p);
    v.colour = Ccolour{128, 128, 128, 128};
    v.sourceVertex = nullptr;
    v.owner = nullptr;
    if (!(v.z > pipeline_.nearPlane()) || !std::isfinite(v.z)) return;
    Cface* face = nextGeneratedFace();
    *face = Cface::makePoint(0, colour, 0);
    add(*face, run, v.z);
}
