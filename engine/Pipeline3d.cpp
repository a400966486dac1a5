/*
 * Turns mesh vertices into projected screen vertices and passes frame, clip and drawing calls on
 * to the renderer. Focal lengths, screen centre and near plane are shared state: set them before
 * transforming, since vertices already in the pool are not updated when they change. beginFrame
 * restarts the pool, so vertex pointers handed out earlier are overwritten as the next frame fills
 * it. 3D points and lines go to the face queue, while drawLine reaches the renderer at once.
 * Without a renderer, projection still works and forwarded calls do nothing.
 */
#include "engine/Pipeline3d.h"

#include <cmath>

#include "engine/FloatToInt.h"
#include "engine/Renderer.h"
#include "foundation/Vertex.h"
#include "platform/Clock.h"

Cpipeline3d* g_pipeline = nullptr;

Cpipeline3d::Cpipeline3d()
    : pool_(new CrenderVertex[kVertexPoolSize]()), poolSize_(kVertexPoolSize), queue_(*this) {
    queue_.resetFrame();
}

Cpipeline3d::~Cpipeline3d() = default;

void Cpipeline3d::freeVertexPool() {
    pool_.reset();
    // With size 0, allocVertices refuses even a request for 0 vertices.
    poolSize_ = 0;
    poolUsed_ = 0;
}

void Cpipeline3d::setRenderer(Crenderer* renderer) {
    // Not owned: the pipeline never deletes it. The bank cache is given the same pointer so that
    // the two stay in step.
    renderer_ = renderer;
    bankCache_.setRenderer(renderer);
}

void Cpipeline3d::setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
    centreX_ = width / 2;
    centreY_ = height / 2;
    centreXf_ = float(centreX_);
    centreYf_ = float(centreY_);
}

void Cpipeline3d::setViewport(int x0, int y0, int x1, int y1) {
    // In 64 bits: corners at the ends of the int range must not overflow.
    const int64_t width = int64_t(x1) - x0 + 1;
    const int64_t height = int64_t(y1) - y0 + 1;
    centreX_ = saturateToInt(x0 + width / 2);
    centreY_ = saturateToInt(y0 + height / 2);
    centreXf_ = float(centreX_);
    centreYf_ = float(centreY_);
    // A right limit, not a width: corners 100 and 299 give a width of 200 and a centre of 200, but
    // a limit of 300.
    screenWidth_ = saturateToInt(int64_t(x1) + 1);
    screenHeight_ = saturateToInt(int64_t(y1) + 1);
    if (renderer_) renderer_->setClip(x0, y0, x1, y1);
}

void Cpipeline3d::fillRect(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (renderer_) renderer_->fillRectangle(x0, y0, x1, y1, colour);
}

void Cpipeline3d::beginFrame(int clearDepth) {
    frameSeconds_ = float(platform::timeMs()) * 0.001f;
    queue_.resetFrame();
    // Goes with the queue reset, because queued faces refer to pool vertices that are about to be
    // reused.
    poolUsed_ = 0;
    if (renderer_) renderer_->beginFrame(clearDepth);
}

void Cpipeline3d::endFrame() {
    if (renderer_) renderer_->endFrame();
}

CrenderVertex* Cpipeline3d::allocVertices(int n) {
    // The sum is made in 64 bits so that a huge n cannot wrap past the test.
    if (n < 0 || int64_t(poolUsed_) + n >= poolSize_) return nullptr;
    CrenderVertex* run = pool_.get() + poolUsed_;
    poolUsed_ += n;
    return run;
}

// Scaling once per matrix puts the focal lengths into view x and y, so each vertex needs only the
// division by z. The depth column is left alone, which keeps z comparable with nearPlane_.
Cmatrix34 Cpipeline3d::focalScaled(const Cmatrix34& m) const {
    Cmatrix34 s = m;
    s.m00 *= focalX_;
    s.m10 *= focalX_;
    s.m20 *= focalX_;
    s.tx *= focalX_;
    s.m01 *= focalY_;
    s.m11 *= focalY_;
    s.m21 *= focalY_;
    s.ty *= focalY_;
    return s;
}

void Cpipeline3d::transformInto(CrenderVertex& out, const Cmatrix34& scaled,
                                const Cvector3& p) const {
    const Cvector3 v = scaled.transform(p);
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    out.reciprocalDepth = 1.0f / v.z;  // depth 0 gives infinity, not a fault
    // Pool slots still hold an earlier frame's values, so fog and flag are set afresh; a vertex
    // left behind keeps a stale screen position.
    out.fogAlpha = -1;
    out.behind = 1;
    // A depth exactly on the plane counts as in front. NaN already fails the comparison; isfinite
    // also turns away positive infinity.
    if (v.z >= nearPlane_ && std::isfinite(v.z)) {
        out.screenX = roundToInt(v.x * out.reciprocalDepth + centreXf_);
        out.screenY = roundToInt(centreYf_ - v.y * out.reciprocalDepth);
        out.behind = 0;
    }
}

CrenderVertex* Cpipeline3d::transformVertices(const Cmatrix34& m, const Cvertex* vertices, int n,
                                              const void* owner) {
    CrenderVertex* run = allocVertices(n);
    if (!run) return nullptr;
    const Cmatrix34 scaled = focalScaled(m);
    for (int i = 0; i < n; ++i) {
        const Cvertex& p = vertices[i];
        CrenderVertex& out = run[i];
        transformInto(out, scaled, Cvector3(p.x, p.y, p.z));
        out.colour = p.colour;
        // Keeps the address of the caller's vertex, so the array must outlive every use of the
        // run.
        out.sourceVertex = &p;
        out.owner = owner;
    }
    return run;
}

void Cpipeline3d::projectVertex(CrenderVertex& v) const {
    v.behind = 1;
    if (v.z >= nearPlane_ && std::isfinite(v.z)) {
        v.reciprocalDepth = 1.0f / v.z;
        // The focal length is applied here, so a vertex from transformInto, already scaled, would
        // be scaled twice.
        v.screenX = roundToInt(v.x * v.reciprocalDepth * focalX_ + centreXf_);
        v.screenY = roundToInt(centreYf_ - v.y * v.reciprocalDepth * focalY_);
        v.behind = 0;
    }
}

int Cpipeline3d::projectPoint(const Cmatrix34& m, const Cvector3& p, int& x, int& y) const {
    const Cvector3 v = m.transform(p);
    // On failure x and y are not written.
    if (!(v.z >= nearPlane_ && std::isfinite(v.z))) return 0;
    const float r = 1.0f / v.z;
    // With focal 512, centre 160, view x 100 and depth 512, this gives 100 + 160 = 260.
    x = roundToInt(focalX_ * r * v.x + centreXf_);
    y = roundToInt(centreYf_ - focalY_ * r * v.y);
    return 1;
}

void Cpipeline3d::drawPoint3d(const Cvector3& p, uint16_t colour, const Cmatrix34& m) {
    queue_.queuePoint3d(m, p, colourFrom565(colour));
}

void Cpipeline3d::drawLine3d(const Cvector3& p1, const Cvector3& p2, uint16_t colour,
                             const Cmatrix34& m) {
    queue_.queueLine3d(m, p1, p2, colourFrom565(colour));
}

void Cpipeline3d::drawLine(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (!renderer_) return;
    CrenderVertex a{}, b{};
    a.setScreen(x0, y0);
    b.setScreen(x1, y1);
    // Replaces the default 0, for which atScreenEdge would compute an infinite depth.
    a.reciprocalDepth = b.reciprocalDepth = 1.0f;
    renderer_->drawLine(kFaceWireframe, a, b, colour);
}

void Cpipeline3d::putPixel(int x, int y, uint16_t pixel) {
    if (renderer_) renderer_->putPixel(x, y, pixel);
}

void Cpipeline3d::drawMarker(int x, int y, Ccolour colour) {
    if (renderer_) renderer_->drawMarker(x, y, colour);
}

void Cpipeline3d::setDither(int on) {
    if (renderer_) renderer_->setDither(on);
}

int Cpipeline3d::dither() const {
    return renderer_ ? renderer_->dither() : 0;
}

void Cpipeline3d::setTextureFiltering(int on) {
    if (renderer_) renderer_->setTextureFiltering(on);
}

int Cpipeline3d::textureFiltering() const {
    return renderer_ ? renderer_->textureFiltering() : 0;
}

void Cpipeline3d::setFogEnable(int on) {
    if (renderer_) renderer_->setFogEnable(on);
}

int Cpipeline3d::isFogEnabled() const {
    return renderer_ ? renderer_->fogEnable() : 0;
}

void Cpipeline3d::getFogColour(Ccolour& out) const {
    out = renderer_ ? renderer_->fogColour() : Ccolour{0, 0, 0, 64};
}
