#pragma once

#include <cstdint>
#include <memory>

#include "engine/BankCache.h"
#include "engine/FaceQueue.h"
#include "engine/RenderVertex.h"
#include "foundation/Colour.h"
#include "foundation/Matrix34.h"
#include "foundation/MousePoint.h"

class Ccamera;
class Crenderer;
struct Cmesh;

// The 3D view pipeline every view draws through: the per-frame pool of screen vertices, the
// projection (focal lengths, screen centre, near plane), the viewport, the frame bracket, picking
// of queued faces, 3D points and lines, and the forwarders to the one renderer. It owns the face
// queue and the texture bank cache.
//
// One frame of a view: setViewport and setFocal; fillRect to clear; beginFrame; the view's
// drawing (queueMesh or pickFace, drawPoint3d, drawLine3d, drawLine, drawMarker, picking); the
// face queue's flush; endFrame. Picking sees only the faces queued so far, so it comes before the
// flush.
class Cpipeline3d {
public:
    static constexpr int kVertexPoolSize = 60000;
    static constexpr float kFogStart = 2560.0f;
    static constexpr float kFarDistance = 5120.0f;

    Cpipeline3d();
    ~Cpipeline3d();
    Cpipeline3d(const Cpipeline3d&) = delete;
    Cpipeline3d& operator=(const Cpipeline3d&) = delete;

    // Engine stop: no vertex can be handed out afterwards.
    void freeVertexPool();

    void setRenderer(Crenderer* renderer);
    Crenderer* renderer() const { return renderer_; }

    void setFocal(float fx, float fy) {
        focalX_ = fx;
        focalY_ = fy;
    }
    float focalX() const { return focalX_; }
    float focalY() const { return focalY_; }
    void setNearPlane(float z) { nearPlane_ = z; }
    float nearPlane() const { return nearPlane_; }
    void setWireColour(Ccolour colour) { wireColour_ = colour; }
    Ccolour wireColour() const { return wireColour_; }

    // The screen limits of the face queue's screen test and the centre at half of them.
    void setScreenSize(int width, int height);
    // Inclusive corners; centres the view in them and sets the renderer's clip rectangle.
    void setViewport(int x0, int y0, int x1, int y1);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    int centreX() const { return centreX_; }
    int centreY() const { return centreY_; }
    float centreXf() const { return centreXf_; }
    float centreYf() const { return centreYf_; }

    void fillRect(int x0, int y0, int x1, int y1, Ccolour colour);
    // Stamps the frame time, empties the vertex pool and the face queue, begins the renderer's
    // frame (clearDepth 1 clears the depth buffer where there is one).
    void beginFrame(int clearDepth);
    void endFrame();
    // System milliseconds x 0.001 at the frame begin.
    float frameSeconds() const { return frameSeconds_; }

    // n consecutive pool vertices, or null when they would fill the pool (at most 59,999 a frame).
    CrenderVertex* allocVertices(int n);
    int poolUsed() const { return poolUsed_; }
    // The vertices carried by m into view space (x, y times the focal lengths) and projected;
    // null when the pool cannot hold them. Texture coordinates are left to the face queue.
    CrenderVertex* transformVertices(const Cmatrix34& m, const Cvertex* vertices, int n,
                                     const void* owner);
    // The matrix with its first column times focal x and its second times focal y.
    Cmatrix34 focalScaled(const Cmatrix34& m) const;
    // One point through a focal-scaled matrix into a screen vertex: colour and owner are the
    // caller's, fog alpha -1.
    void transformInto(CrenderVertex& out, const Cmatrix34& scaled, const Cvector3& p) const;
    // Projects a view-space vertex built by the caller (x and y not scaled) in place; a vertex
    // nearer than the near plane is flagged behind and keeps its old screen position.
    void projectVertex(CrenderVertex& v) const;
    // 1 and the screen position of p carried by m (unscaled), or 0 nearer than the near plane.
    int projectPoint(const Cmatrix34& m, const Cvector3& p, int& x, int& y) const;

    // The nearest queued face under a screen point (by its depth at that point), or null; among
    // equal depths the first in queue order.
    const Cface* pick(int x, int y) const;
    // The owner of the nearest owned queued face under the point, by the same rule, or null.
    const void* pickNearest(Cpoint2 p) const;

    // A mesh carried by m into view space and queued.
    void queueMesh(const Cmesh& mesh, const Cmatrix34& m, const void* owner);
    // The mesh placed at a position and Euler angles and seen through the camera, queued; with
    // pick set, the index of its face under the mouse position, else -1.
    int pickFace(const Cmesh& mesh, int pick, CmousePoint mouse, const Cvector3& position,
                 const Cvector3& angles, const void* owner, const Ccamera& camera);

    // Empties the bank cache so that every bank is loaded again when next drawn.
    void resetTextureCache() { bankCache_.reset(); }

    // A 3D point or line with a 5-6-5 colour, carried by m (view matrix) and queued with the faces.
    void drawPoint3d(const Cvector3& p, uint16_t colour, const Cmatrix34& m);
    void drawLine3d(const Cvector3& p1, const Cvector3& p2, uint16_t colour, const Cmatrix34& m);
    // A 2D line drawn at once, bypassing the queue.
    void drawLine(int x0, int y0, int x1, int y1, Ccolour colour);

    // Forwarders to the renderer; without one they do nothing or answer 0.
    void putPixel(int x, int y, uint16_t pixel);
    void drawMarker(int x, int y, Ccolour colour);
    void setDither(int on);
    int dither() const;
    void setTextureFiltering(int on);
    int textureFiltering() const;
    void setFogEnable(int on);
    int isFogEnabled() const;
    float farDistance() const { return kFarDistance; }
    // The renderer's fog colour; (0, 0, 0, 64) without a renderer.
    void getFogColour(Ccolour& out) const;

    CfaceQueue& faceQueue() { return queue_; }
    const CfaceQueue& faceQueue() const { return queue_; }
    CbankCache& bankCache() { return bankCache_; }

private:
    std::unique_ptr<CrenderVertex[]> pool_;
    int poolSize_ = 0;
    int poolUsed_ = 0;
    float focalX_ = 512.0f;
    float focalY_ = 512.0f;
    float nearPlane_ = 256.0f;
    int screenWidth_ = 320;
    int screenHeight_ = 240;
    int centreX_ = 160;
    int centreY_ = 120;
    float centreXf_ = 160.0f;
    float centreYf_ = 120.0f;
    float frameSeconds_ = 0.0f;
    Crenderer* renderer_ = nullptr;
    Ccolour wireColour_{0, 0, 0, 64};
    CbankCache bankCache_;
    CfaceQueue queue_;
};

// The editor's pipeline: null until the engine starts and after it stops.
extern Cpipeline3d* g_pipeline;
