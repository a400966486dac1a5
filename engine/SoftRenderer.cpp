#include "engine/SoftRenderer.h"

#include <algorithm>
#include <chrono>

#include "engine/BandPool.h"
#include "engine/BandRasteriser.h"
#include "engine/Cdd.h"
#include "engine/CommandRecorder.h"
#include "engine/FloatToInt.h"
#include "engine/TriangleOutline.h"
#include "foundation/UsableCores.h"

static_assert(CsoftRenderer::kDeferredTriangles == CcommandRecorder::kDeferredTriangles);

namespace {

int threadsFor(int asked) {
    return asked > 0 ? asked : usableCores();
}

constexpr int kFewestRowsPerBand = 8;

}  // namespace

CsoftRenderer::CsoftRenderer(int threads)
    : recorder_(std::make_unique<CcommandRecorder>(state_, kMaxTargetSide)),
      raster_(std::make_unique<CbandRasteriser>(state_, *recorder_)) {
    makePool(threads);
}

CsoftRenderer::~CsoftRenderer() {
    finish();
    pool_.reset();
}

void CsoftRenderer::makePool(int threads) {
    pool_ = std::make_unique<CbandPool>(*raster_, threadsFor(threads));
    adaptiveThreads_ = threads <= 0;
    const int count = pool_->threadCount();
    recorder_->attach(*pool_, count == 1 ? 1 : count * CbandCut::kBandsPerThreadOfLongFrames);
    setBandsForClip();
}

void CsoftRenderer::setThreadCount(int n) {
    finish();
    pool_.reset();
    makePool(n);
}

int CsoftRenderer::threadCount() const {
    return pool_->threadCount();
}

void CsoftRenderer::finish() {
    recorder_->publish();
    pool_->drain();
}

void CsoftRenderer::setInstructionSet(spanfill::InstructionSet set) {
    finish();
    state_.setInstructionSet(set);
}

CsoftRenderer::DepthPlane CsoftRenderer::depthPlane(const CrenderVertex& a, const CrenderVertex& b,
                                                    const CrenderVertex& c) {
    struct Point {
        int64_t x, y;
        float wz;
    };
    auto point = [](const CrenderVertex& v) {
        return Point{v.screenX, v.screenY, v.reciprocalDepth};
    };
    const Point pa = point(a), pb = point(b), pc = point(c);
    DepthPlane plane;
    softraster::planeThrough(pa, pb, pc, softraster::areaOf(pa, pb, pc), plane);
    return plane;
}

void CsoftRenderer::drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                                 const CrenderVertex& c, int slot, Ccolour colour) {
    if (!state_.clipOrigin()) return;
    if (flags & kFaceWireframe) {
        CrenderVertex corners[3] = {a, b, c};
        for (CrenderVertex& v : corners) {
            if (flags & kFaceHalvedColours) {
                v.colour.b >>= 1;
                v.colour.g >>= 1;
                v.colour.r >>= 1;
            }
            // Lines take positions relative to the clip rectangle.
            v.screenX = saturateToInt(int64_t(v.screenX) - state_.clipX0());
            v.screenY = saturateToInt(int64_t(v.screenY) - state_.clipY0());
        }
        drawLine(flags, corners[0], corners[1], colour);
        drawLine(flags, corners[1], corners[2], colour);
        drawLine(flags, corners[2], corners[0], colour);
        return;
    }
    // The caller's vertices are read where they are: a copy read back at once waits for its own
    // stores, and with them for every store before them.
    const CrenderVertex* corners[3] = {&a, &b, &c};
    if (!coverageValid_) return;
    recorder_->recordTriangle(flags, corners, recorder_->faceOf(flags, slot, colour));
}

void CsoftRenderer::drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                             const CrenderVertex& c, const CrenderVertex& d, int slot,
                             Ccolour colour) {
    if (!state_.clipOrigin()) return;
    if (flags & kFaceWireframe) {
        drawTriangle(flags, a, b, c, slot, colour);
        drawTriangle(flags, a, c, d, slot, colour);
        return;
    }
    if (coverageValid_) recorder_->recordQuad(flags, a, b, c, d, slot, colour);
}

void CsoftRenderer::show() {
    finish();
    if (device_) device_->Show();
}

void CsoftRenderer::fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) {
    finish();
    if (device_) device_->FillRectangle(x0, y0, x1, y1, colour);
}

void CsoftRenderer::init(int width, int height, int pitchBytes) {
    finish();
    // The old address belongs to a buffer of another size: nothing is drawn until the next
    // frame takes the new one, and triangles recorded against the old one are dropped.
    state_.setSize(width, height, pitchBytes);
    coverageValid_ = false;
    recorder_->dropDeferred();
    raster_->resize(state_.targetWidth(), state_.targetHeight());
    setBandsForClip();
}

void CsoftRenderer::setTarget(uint16_t* pixels) {
    finish();
    if (pixels != state_.target()) coverageValid_ = false;
    state_.setTarget(pixels);
}

void CsoftRenderer::setClip(int x0, int y0, int x1, int y1) {
    finish();
    state_.setClip(x0, y0, x1, y1);
    setBandsForClip();
    // Within a frame the new rectangle starts uncovered; outside one nothing is drawn until the
    // next frame begins.
    const bool inFrame = coverageValid_;
    coverageValid_ = false;
    if (inFrame && state_.clipOrigin()) {
        recorder_->recordReset();
        coverageValid_ = true;
    }
}

void CsoftRenderer::chooseFrameThreads() {
    if (adaptiveThreads_) {
        const int64_t pixels = int64_t(state_.clipWidth()) * state_.clipHeight();
        pool_->setActiveThreads(threadChoice_.next(pool_->threadsForFrame(pixels), pixels));
        choiceTimed_ = true;
        if (bandsForClip() != pool_->bandCount()) setBandsForClip();
    }
    pool_->wakeActiveThreads();
}

int CsoftRenderer::bandsForClip() const {
    // Cut for the threads the frame uses: bands cut for idle threads only cost their set-ups.
    const int threads = pool_->activeThreads();
    const int bands = threads == 1 ? 1 : threads * bandCut_.bandsPerThread();
    return std::clamp(std::min(bands, state_.clipHeight() / kFewestRowsPerBand), 1,
                      CbandPool::kMaxBands);
}

void CsoftRenderer::setBandsForClip() {
    const int bands = bandsForClip();
    pool_->setBands(bands, recorder_->recorded());
    // Every published command has been run: the lists start empty.
    recorder_->clearLists();
    raster_->startBands();
    for (int b = 0; b < bands; ++b) {
        int end;
        const int begin = raster_->bandRows(b, bands, end);
        recorder_->assignRows(b, begin, end);
    }
}

void CsoftRenderer::beginFrame(int) {
    if (!device_) return;
    finish();
    chooseFrameThreads();
    frameBegun_ = std::chrono::steady_clock::now();
    uint16_t* pixels = device_->Lock();
    device_->unlock();
    // Only a back buffer that holds the target as init described it is drawn into.
    if (device_->width() < state_.targetWidth() || device_->height() < state_.targetHeight() ||
        device_->pitch() / 2 != state_.pitch())
        pixels = nullptr;
    setTarget(pixels);
    recorder_->dropDeferred();
    state_.releaseRetired();
    coverageValid_ = state_.clipOrigin() != nullptr && state_.pitch() != 0;
    if (coverageValid_) recorder_->recordReset();
}

int CsoftRenderer::endFrame() {
    if (!device_) return 0;
    const int bands = pool_->bandCount();
    raster_->clearSpans(bands);
    if (state_.clipOrigin() && coverageValid_) recorder_->recordFrameEnd();
    finish();
    pool_->endFrame();
    const auto took = std::chrono::steady_clock::now() - frameBegun_;
    if (choiceTimed_) threadChoice_.took(took);
    choiceTimed_ = false;
    // A frame drawn by one thread says nothing about how the bands of several end.
    if (pool_->activeThreads() > 1)
        bandCut_.took(std::chrono::duration_cast<std::chrono::microseconds>(took));
    const int drawn = raster_->spansDrawn(bands);
    recorder_->dropDeferred();
    state_.releaseRetired();
    return drawn;
}

void CsoftRenderer::setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    finish();
    state_.setPixelFormat(redMask, greenMask, blueMask);
    recorder_->forgetFace();  // colours pack anew
}

int CsoftRenderer::loadTexture(int slot, std::string_view path) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    finish();
    // Translucent and keyed triangles recorded since the frame began may read the image being
    // replaced: it stays until the frame ends.
    const int loaded = state_.loadTexture(slot, path, recorder_->deferredCount() > 0);
    recorder_->forgetFace();  // the slot's images change
    return loaded;
}
