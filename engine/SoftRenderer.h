#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Renderer.h"
#include "engine/SpanFillers.h"
#include "foundation/PixelMask.h"
#include "foundation/SwTexture.h"

// The software renderer: writes 16-bit pixels straight into the display device's back buffer.
// It has no depth buffer: faces arrive nearest first and, for every row of the clip rectangle,
// a list of the stretches still uncovered lets an opaque span draw only where nothing nearer
// was drawn, after which it covers them. Spans that do not hide what lies behind them
// (translucent faces, colour-keyed textures) are recorded instead and drawn over everything
// opaque when the frame ends.
//
// Every table is sized by init from the target; nothing is allocated while a frame is drawn.
class CsoftRenderer : public Crenderer {
public:
    static constexpr int kTextureSlots = 32;
    static constexpr int kShadeColours = 4096;
    static constexpr int kShadeLevels = 32;
    static constexpr int kMinDeferredSpans = 19200;
    // Room for a deferred span of 8 pixels on average over the whole target.
    static constexpr int kPixelsPerDeferredSpan = 8;
    static constexpr int kMaxTargetSide = 8192;

    CsoftRenderer();
    ~CsoftRenderer() override;

    uint16_t* clipOrigin() const override { return clipOrigin_; }
    const uint16_t* texturePixels(int slot) const override;
    int pitch() const override { return pitch_; }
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

    // The colour as a target pixel (flat lines, untextured faces whose texture is missing).
    uint16_t packColour(Ccolour colour) const;
    const uint16_t* shadeTable() const { return shade_.get(); }
    uint16_t blendMask() const { return blendMask_; }
    int deferredSpanCapacity() const { return deferredCapacity_; }
    int clipWidth() const { return clipWidth_; }
    int clipHeight() const { return clipHeight_; }

    // The ten ways of filling a triangle, chosen by its flags.
    enum class SpanKind {
        flat,
        flatBlend,
        gouraud,
        gouraudBlend,
        textured,
        texturedKey,
        texturedBlend,
        texturedLit,
        texturedLitKey,
        texturedLitBlend,
    };

private:
    template <SpanKind>
    struct Traits;

    // A triangle corner relative to the clip rectangle, in 64 bits so that far-off corners
    // cannot overflow the edge arithmetic.
    struct RasterVertex {
        int64_t x, y;
        float u256, v256;  // texels * 256
        float uz, vz, wz;  // u256 / z, v256 / z, 1 / z
        int32_t shade;     // brightness, or alpha x fog for translucent Gouraud
    };
    // What a span carries from its start: brightness and affine 8.8 texture coordinates in
    // wrapping words, and the perspective quotients.
    struct Interpolants {
        uint32_t shade = 0;
        uint32_t u = 0, v = 0;
        float uz = 0, vz = 0, wz = 0;
    };
    struct LeftEdge {
        int64_t x, step, row;  // 24.8 pixels
        Interpolants at, rowStep;
    };
    struct RightEdge {
        int64_t x, step, row;
    };
    // One uncovered stretch [start, end) of a clip row.
    struct CoverageNode {
        int32_t start, end;
        int32_t next;  // node index, or -1
    };
    // A span drawn when the frame ends.
    struct DeferredSpan {
        uint32_t flags;
        int32_t end, start;
        uint32_t shade, shadeStep;
        const uint16_t* texels;
        uint16_t* row;  // the clip row's first pixel
        float uz16, vz16, wz16;
        int32_t rowParity;
        uint32_t colourValue;
        float uz, vz, wz;
    };

    void rasterise(uint32_t flags, const CrenderVertex* corners, int slot, Ccolour colour);
    void prepareCorner(const CrenderVertex& in, bool alphaFog, RasterVertex& out) const;

    void rasterFlat();
    void rasterFlatBlend();
    void rasterGouraud();
    void rasterGouraudBlend();
    void rasterTextured();
    void rasterTexturedKey();
    void rasterTexturedBlend();
    void rasterTexturedLit();
    void rasterTexturedLitKey();
    void rasterTexturedLitBlend();

    template <SpanKind K>
    void raster();
    template <SpanKind K>
    void startLeft(LeftEdge& edge, const RasterVertex& upper, const RasterVertex& lower) const;
    template <SpanKind K>
    void walkRows(int64_t fromRow, int64_t toRow, LeftEdge& left, RightEdge& right);
    template <SpanKind K>
    void clipSpan(int y, int64_t left, int64_t right, const Interpolants& atLeft);
    template <SpanKind K>
    void emitPiece(int y, int32_t start, int32_t end, const Interpolants& at);
    template <SpanKind K>
    Interpolants advance(const Interpolants& at, int64_t pixels) const;

    void drawDeferredSpan(const DeferredSpan& span) const;
    // Every clip row uncovered (in a frame) or covered (outside one, so that nothing is drawn
    // against lists that belong to another clip rectangle).
    void resetCoverage(bool uncovered);
    int32_t newNode();
    uint16_t* rowPixels(int y) const { return clipOrigin_ + ptrdiff_t(y) * pitch_; }
    void updateClipOrigin();

    Cdd* device_ = nullptr;
    uint16_t* target_ = nullptr;
    uint16_t* clipOrigin_ = nullptr;
    int clipX0_ = 0, clipY0_ = 0;
    int clipWidth_ = 0, clipHeight_ = 0;
    int maxX_ = -1, maxY_ = -1;
    int targetWidth_ = 0, targetHeight_ = 0;
    int pitch_ = 0;  // pixels
    int fogEnable_ = 0;
    bool frameOpen_ = false;

    ChannelMask red_, green_, blue_;
    uint16_t blendMask_ = 0;
    std::unique_ptr<uint16_t[]> shade_;

    CswTexture textures_[kTextureSlots];
    // Images replaced during a frame: deferred spans may still read them until it ends.
    std::vector<std::unique_ptr<Ctga>> retired_;

    std::unique_ptr<int32_t[]> rowHead_;
    int rowCapacity_ = 0;
    std::unique_ptr<CoverageNode[]> pool_;
    int64_t poolCapacity_ = 0;
    int32_t poolUsed_ = 0;
    int32_t freeNode_ = -1;

    std::unique_ptr<DeferredSpan[]> deferred_;
    int deferredCapacity_ = 0;
    int deferredCount_ = 0;

    // Span state of the triangle being drawn.
    RasterVertex corners_[3];
    uint32_t flags_ = 0;
    const uint16_t* texels_ = nullptr;
    uint32_t colourValue_ = 0;
    Interpolants perPixel_;
    float uz16_ = 0, vz16_ = 0, wz16_ = 0;
    uint32_t remainder_ = 0;
};
