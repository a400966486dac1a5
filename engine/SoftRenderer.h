#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "engine/BandCut.h"
#include "engine/FrameThreadChoice.h"
#include "engine/Renderer.h"
#include "engine/SoftCommands.h"
#include "engine/SoftRenderState.h"

class CbandPool;
class CbandRasteriser;
class CcommandRecorder;

// The software renderer: writes 16-bit pixels straight into the display device's back buffer.
//
// Visibility is exact: every pixel keeps the depth (1/z) of what was drawn there, and an opaque
// face is drawn only where it is nearer. Faces still arrive nearest first, and every row of the
// clip rectangle knows which pixels were drawn: an opaque span where none was is filled without
// a test and only notes its depth plane (the depths are not even cleared at frame start); only
// pixels already drawn are compared. Spans that do not hide what lies behind them (translucent
// faces, colour-keyed textures) are drawn when the frame ends, over everything opaque nearer than
// nothing in front of them, in the order their faces came.
//
// Drawing calls only record commands. The commands are run over horizontal bands of the clip
// rectangle by a pool of worker threads while more are recorded; endFrame waits until every band
// has run them all. A band runs the commands in order and every pixel's result depends only on
// the commands, never on where the bands are cut, so any number of threads draws the same bytes.
//
// The renderer ties together the render state (CsoftRenderState), the recording of commands
// (CcommandRecorder), the bands that run them (CbandRasteriser) and the threads that run the
// bands (CbandPool).
//
// Every table is sized by init from the target; nothing is allocated while a frame is drawn.
class CsoftRenderer : public Crenderer {
public:
    static constexpr int kTextureSlots = CsoftRenderState::kTextureSlots;
    static constexpr int kShadeColours = CsoftRenderState::kShadeColours;
    static constexpr int kShadeLevels = CsoftRenderState::kShadeLevels;
    // Translucent and colour-keyed triangles wait for the frame end; past this many in one frame
    // the surplus is not drawn.
    static constexpr int kDeferredTriangles = 32768;
    static constexpr int kMaxTargetSide = CsoftRenderState::kMaxTargetSide;

    // threads: 0 for one a core.
    explicit CsoftRenderer(int threads = 0);
    ~CsoftRenderer() override;

    uint16_t* clipOrigin() const override { return state_.clipOrigin(); }
    const uint16_t* texturePixels(int slot) const override { return state_.texturePixels(slot); }
    int pitch() const override { return state_.pitch(); }
    void show() override;
    void setFogEnable(int on) override { fogEnable_ = on; }
    int fogEnable() const override { return fogEnable_; }
    void setDither(int) override {}
    int dither() const override { return 0; }
    void setTextureFiltering(int) override {}
    int textureFiltering() const override { return 0; }
    void setFogColour(Ccolour) override {}
    Ccolour fogColour() const override { return Ccolour{0, 0, 0, 64}; }
    int drawsFrontToBack() const override { return 1; }
    void fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) override;
    void beginFrame(int clearDepth) override;
    void setTarget(uint16_t* pixels) override;
    void setDevice(Cdd* device) override { device_ = device; }
    void init(int width, int height, int pitchBytes) override;
    void setClip(int x0, int y0, int x1, int y1) override;
    int endFrame() override;
    void suspendScene() override {}
    void resumeScene() override {}
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour) override;
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot,
                  Ccolour colour) override;
    void drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) override;
    void setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) override;
    int loadTexture(int slot, std::string_view path) override;
    int textureSlotCount() const override { return kTextureSlots; }
    int isHardware() const override { return 0; }
    int usesReducedTextures() const override { return 0; }
    void drawPoint(CrenderVertex v, Ccolour colour) override;
    void drawMarker(int x, int y, Ccolour colour) override;
    void putPixel(int x, int y, uint16_t pixel) override;
    // Images stay in their slots until loaded again or the renderer goes.
    void freeTexture(int) override {}
    void freeAllTextures() override {}

    // A line whose colour runs from one end's vertex colour to the other's.
    virtual void drawGouraudLine(const CrenderVertex& a, const CrenderVertex& b);
    // A one-colour line between two points relative to the clip rectangle.
    virtual void drawFlatLine(uint32_t flags, Cpoint2 p, Cpoint2 q, Ccolour colour);

    // Restarts the worker threads: n threads in all (0: one a core, of which a frame uses those
    // that the machine has free and its size keeps busy). The pixels do not change.
    void setThreadCount(int n);
    int threadCount() const;
    // Waits until every command recorded so far has been drawn.
    void finish();
    // The span fillers of an instruction set, or of the widest one that runs below it where it
    // does not run (the default: the widest that runs). Every set draws the same pixels: tests and
    // benchmarks compare them.
    void setInstructionSet(spanfill::InstructionSet set);
    spanfill::InstructionSet instructionSet() const { return state_.instructionSet(); }

    // The colour as a target pixel (flat lines, untextured unshaded faces).
    uint16_t packColour(Ccolour colour) const { return state_.packColour(colour); }
    const uint16_t* shadeTable() const { return state_.shadeTable(); }
    uint16_t blendMask() const { return state_.blendMask(); }
    int clipWidth() const { return state_.clipWidth(); }
    int clipHeight() const { return state_.clipHeight(); }

    using SpanKind = softraster::SpanKind;
    using DepthPlane = softraster::DepthPlane;
    // The plane through three screen vertices, positions relative to the clip rectangle; a flat
    // plane at the first corner's depth where they make none.
    static DepthPlane depthPlane(const CrenderVertex& a, const CrenderVertex& b,
                                 const CrenderVertex& c);

private:
    // Cuts the bands for the clip rectangle and the pool's threads; every command published so
    // far must have been run.
    void setBandsForClip();
    // The threads the next frame uses, and its bands cut for them.
    void chooseFrameThreads();
    int bandsForClip() const;
    void makePool(int threads);

    Cdd* device_ = nullptr;
    int fogEnable_ = 0;
    // The coverage lists and depths belong to the clip rectangle: from beginFrame until the clip
    // rectangle or the target changes.
    bool coverageValid_ = false;
    bool adaptiveThreads_ = false;  // the pool has one thread a core; frames use those in time
    // When the frame began: how long frames take chooses their threads and their bands.
    std::chrono::steady_clock::time_point frameBegun_;
    CbandCut bandCut_;
    // Whether a frame draws on the pool's threads or on the recording thread alone, by how long
    // frames drawn each way took; choiceTimed_ while a frame it chose for is drawn.
    CframeThreadChoice threadChoice_;
    bool choiceTimed_ = false;

    CsoftRenderState state_;
    std::unique_ptr<CcommandRecorder> recorder_;
    std::unique_ptr<CbandRasteriser> raster_;
    std::unique_ptr<CbandPool> pool_;
};
