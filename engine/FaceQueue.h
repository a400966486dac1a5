#pragma once

#include <cstdint>
#include <memory>

#include "engine/RenderVertex.h"
#include "foundation/Colour.h"
#include "foundation/Face.h"
#include "foundation/Matrix34.h"

class Cpipeline3d;
class Crenderer;

// One queued face: the face, the screen-vertex run its corner indices index, and its depth key
// (the view depth of its farthest corner).
struct CqueueEntry {
    const Cface* face;
    CrenderVertex* vertices;
    float depth;
    int32_t next;     // next entry of the bucket, newest first; -1 ends the list
    int32_t corners;  // leading corner indices that name a vertex, 1..4
};

// The number of leading corner indices that name a vertex (0..4): a face of one corner is a
// point, of two a line, of three a triangle, of four a quad.
inline int queueCornerCount(const Cface& face) {
    int n = 0;
    while (n < 4 && face.index[n] != kNoCorner) ++n;
    return n;
}

// Drawing masks applied to the attribute word of every polygon when it is drawn.
struct CfaceMasks {
    uint32_t andMask;
    uint32_t orMask;
};
inline constexpr CfaceMasks kNormalDrawing{0xFFFFFFFFu, 0};
// Every polygon as a wireframe in the wireframe colour, nothing else of its attributes kept.
inline constexpr CfaceMasks kWireframeDrawing{0, kFaceWireframe};
// Every drawing flag on every face (Shift+Escape).
inline constexpr CfaceMasks kAllFlagsDrawing{0xFFFFFFFFu, 0xFFFFFFFFu};

// The pipeline's face queue of one frame. Meshes are culled face by face (back faces, faces off
// one side of the screen or behind the near plane, faces lost in the fog), fogged and put into one
// of 2048 buckets: opaque faces by texture bank, translucent ones by depth. The flush draws them in
// the order the renderer asks for, clipped against the near plane. 3D points and lines are queued
// as one- and two-corner faces so that they are sorted with the faces.
//
// Everything is preallocated: a full queue drops what does not fit.
class CfaceQueue {
public:
    static constexpr int kBuckets = 2048;
    static constexpr int kEntries = 16000;
    static constexpr int kGeneratedFaces = 8000;

    explicit CfaceQueue(Cpipeline3d& pipeline);
    ~CfaceQueue();
    CfaceQueue(const CfaceQueue&) = delete;
    CfaceQueue& operator=(const CfaceQueue&) = delete;

    // Empties the buckets, the entries and the generated faces (the pipeline's frame begin).
    void resetFrame();

    // Puts a face into its bucket; nothing when the entries are used up or the face names no
    // corner. The run must hold every vertex the face's corners index.
    void add(const Cface& face, CrenderVertex* run, float depth);
    // 1 when the face passes the visibility test (fog included), else 0; queues nothing.
    int isFaceVisible(const CrenderVertex* run, const Cface& face) const;
    // Visibility test, fog alphas, add.
    void cullAndQueueFace(CrenderVertex* run, const Cface& face);
    // cullAndQueueFace for each face that passes the face group filter. Faces whose corners
    // index past vertexCount are skipped; nothing for a null run.
    void cullAndQueueFaces(CrenderVertex* run, int vertexCount, const Cface* faces, int count);

    // Draws every queued face and empties the used bucket range.
    void flush();
    void drawQueuedFace(const CqueueEntry& entry);
    // One triangle drawn at once, bypassing the queue (the Texture view); a missing bank draws it
    // untextured.
    void drawTexturedTriangle(uint32_t flags, CrenderVertex a, CrenderVertex b, CrenderVertex c,
                              int bank, Ccolour colour);

    // A 3D line or point carried by a view matrix, queued with the faces. Dropped when the frame's
    // vertex pool or generated faces are used up.
    void queueLine3d(const Cmatrix34& m, const Cvector3& p1, const Cvector3& p2, Ccolour colour);
    void queuePoint3d(const Cmatrix34& m, const Cvector3& p, Ccolour colour);

    void setFaceFlagsAnd(uint32_t mask) { masks_.andMask = mask; }
    void setFaceFlagsOr(uint32_t mask) { masks_.orMask = mask; }
    void setFaceFlagMasks(CfaceMasks masks) { masks_ = masks; }
    uint32_t faceFlagsAnd() const { return masks_.andMask; }
    uint32_t faceFlagsOr() const { return masks_.orMask; }
    CfaceMasks faceFlagMasks() const { return masks_; }

    // -1: every face; else only textured faces of that bank are queued by cullAndQueueFaces.
    void setFaceGroupFilter(int bank) { faceGroupFilter_ = bank; }
    int faceGroupFilter() const { return faceGroupFilter_; }

    // 1 when the face has the corner-alpha bit and a corner whose alpha is below 255.
    int hasTranslucentCorner(const CqueueEntry& entry) const;

    // The queue as it stands, for picking and tests.
    int entryCount() const { return entryCount_; }
    int generatedFaceCount() const { return generatedCount_; }
    int lowestUsedBucket() const { return lowest_; }
    int highestUsedBucket() const { return highest_; }
    // The newest entry of a bucket, or -1.
    int bucketHead(int bucket) const { return heads_[bucket]; }
    const CqueueEntry& entry(int index) const { return entries_[index]; }

private:
    struct DepthKey {
        float depth;
        int32_t order;
        int32_t entry;
    };

    void flushNearestFirst();
    void flushOpaqueThenTranslucent();
    // The visibility test over the face's corners; depth receives the farthest corner's z.
    bool passesVisibility(const CrenderVertex* run, const Cface& face, int corners, bool fogCull,
                          float& depth) const;
    void cullAndQueue(CrenderVertex* run, const Cface& face, bool fogOn);
    void drawEntry(int index) { drawQueuedFace(entries_[index]); }
    bool drawsAsTranslucent(const CqueueEntry& entry) const;
    Cface* nextGeneratedFace();

    Cpipeline3d& pipeline_;
    int32_t heads_[kBuckets];
    std::unique_ptr<CqueueEntry[]> entries_;
    int entryCount_ = 0;
    int lowest_;
    int highest_;
    std::unique_ptr<Cface[]> generated_;
    int generatedCount_ = 0;
    CfaceMasks masks_ = kNormalDrawing;
    int faceGroupFilter_ = -1;

    // Flush work lists, sized once.
    std::unique_ptr<DepthKey[]> opaqueOrder_;
    std::unique_ptr<int32_t[]> pointsAndLines_;
    std::unique_ptr<int32_t[]> translucent_;
};

// Saves the drawing masks and sets normal drawing, restoring the saved ones when it goes: for
// views that draw without the wireframe toggle.
class CnormalDrawingScope {
public:
    explicit CnormalDrawingScope(CfaceQueue& queue) : queue_(queue), saved_(queue.faceFlagMasks()) {
        queue_.setFaceFlagMasks(kNormalDrawing);
    }
    ~CnormalDrawingScope() { queue_.setFaceFlagMasks(saved_); }
    CnormalDrawingScope(const CnormalDrawingScope&) = delete;
    CnormalDrawingScope& operator=(const CnormalDrawingScope&) = delete;

private:
    CfaceQueue& queue_;
    CfaceMasks saved_;
};
