#pragma once

#include <array>

#include "engine/Renderer.h"

class Cdd;

// The Direct3D-style renderer: primitives are clipped to the clip rectangle in screen space and
// handed, already transformed and lit, to the display device's hardware 3D device, whose
// z-buffer resolves visibility (so the face queue draws opaque faces first, then translucent
// ones farthest first). Without a device it draws nothing.
class Cd3dRenderer : public Crenderer {
public:
    // A triangle or quad clipped by the four edges never has more corners than this.
    static constexpr int kPolygonCorners = 16;

    Cd3dRenderer() = default;
    ~Cd3dRenderer() override = default;

    uint16_t* clipOrigin() const override { return nullptr; }
    const uint16_t* texturePixels(int) const override { return nullptr; }
    int pitch() const override { return 0; }
    void show() override;
    void setFogEnable(int on) override;
    int fogEnable() const override;
    void setDither(int on) override;
    int dither() const override;
    void setTextureFiltering(int on) override;
    int textureFiltering() const override;
    void setFogColour(Ccolour colour) override;
    Ccolour fogColour() const override;
    int drawsFrontToBack() const override { return 0; }
    void fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) override;
    void beginFrame(int clearDepth) override;
    void setTarget(uint16_t*) override {}
    void setDevice(Cdd* device) override { device_ = device; }
    void init(int width, int height, int pitchBytes) override;
    // Clamped to the target. An empty rectangle draws nothing until the next one.
    void setClip(int x0, int y0, int x1, int y1) override;
    int endFrame() override;
    void suspendScene() override;
    void resumeScene() override;
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour) override;
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot,
                  Ccolour colour) override;
    // Ends relative to the clip rectangle, clipped to it.
    void drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) override;
    void setPixelFormat(uint32_t, uint32_t, uint32_t) override {}
    int loadTexture(int slot, std::string_view path) override;
    int textureSlotCount() const override;
    int isHardware() const override { return 1; }
    int usesReducedTextures() const override { return 0; }
    void drawPoint(CrenderVertex v, Ccolour colour) override;
    void drawMarker(int x, int y, Ccolour colour) override;
    // Relative to the clip rectangle; nothing outside it.
    void putPixel(int x, int y, uint16_t pixel) override;
    void freeTexture(int slot) override;
    void freeAllTextures() override;

    int clipX0() const { return x0_; }
    int clipY0() const { return y0_; }
    int clipX1() const { return x1_; }
    int clipY1() const { return y1_; }
    bool clipEmpty() const { return empty_; }

private:
    using Polygon = std::array<CrenderVertex, kPolygonCorners>;

    void drawFlatLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour);
    void drawPolygon(uint32_t flags, const CrenderVertex* const* corners, int n, int slot,
                     Ccolour colour);

    Cdd* device_ = nullptr;
    int width_ = 0, height_ = 0;
    int x0_ = 0, y0_ = 0, x1_ = -1, y1_ = -1;
    int extentX_ = 0, extentY_ = 0;
    bool empty_ = true;
    // The clipping passes go from one to the other.
    Polygon polygons_[2];
};
