#pragma once

#include <cstdint>
#include <string_view>

#include "engine/RenderVertex.h"
#include "foundation/Colour.h"
#include "foundation/Face.h"

class Cdd;

// The one renderer of the run: every pixel of the 3D views is drawn through it. Exactly one
// exists at a time; callers tell implementations apart only through drawsFrontToBack,
// isHardware and usesReducedTextures.
//
// The flags word of triangles, quads and lines is the face attribute word (foundation/Face.h)
// after the face queue's masks.
//
// Each view frame: setClip, fillRectangle (the clear), beginFrame, drawing, endFrame. Triangles
// and quads take target coordinates; lines, points, markers and pixels take coordinates relative
// to the clip rectangle.
class Crenderer {
public:
    Crenderer();
    virtual ~Crenderer();
    Crenderer(const Crenderer&) = delete;
    Crenderer& operator=(const Crenderer&) = delete;

    // The renderer that exists, or null.
    static Crenderer* instance();

    // Target pixel at the clip rectangle's top-left corner, or null.
    virtual uint16_t* clipOrigin() const = 0;
    // The texels of a loaded texture slot, or null.
    virtual const uint16_t* texturePixels(int slot) const = 0;
    // Target pitch in pixels, or 0.
    virtual int pitch() const = 0;
    virtual void show() = 0;
    virtual void setFogEnable(int on) = 0;
    virtual int fogEnable() const = 0;
    virtual void setDither(int on) = 0;
    virtual int dither() const = 0;
    virtual void setTextureFiltering(int on) = 0;
    virtual int textureFiltering() const = 0;
    virtual void setFogColour(Ccolour colour) = 0;
    virtual Ccolour fogColour() const = 0;
    // 1: visibility comes from drawing order, nearest first; 0: opaque faces first, then
    // translucent ones farthest first.
    virtual int drawsFrontToBack() const = 0;
    virtual void fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) = 0;
    virtual void beginFrame(int clearDepth) = 0;
    virtual void setTarget(uint16_t* pixels) = 0;
    virtual void setDevice(Cdd* device) = 0;
    // Target size; resets the clip rectangle to the whole target.
    virtual void init(int width, int height, int pitchBytes) = 0;
    // Inclusive corners, clamped to the target.
    virtual void setClip(int x0, int y0, int x1, int y1) = 0;
    // Finishes the frame; the software renderer answers how many deferred spans it drew.
    virtual int endFrame() = 0;
    virtual void suspendScene() = 0;
    virtual void resumeScene() = 0;
    virtual void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                              const CrenderVertex& c, int slot, Ccolour colour) = 0;
    virtual void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                          const CrenderVertex& c, const CrenderVertex& d, int slot,
                          Ccolour colour) = 0;
    virtual void drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) = 0;
    virtual void setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) = 0;
    // Loads a 256x256 TGA image into a texture slot; 1 when loaded.
    virtual int loadTexture(int slot, std::string_view path) = 0;
    virtual int textureSlotCount() const = 0;
    virtual int isHardware() const = 0;
    virtual int usesReducedTextures() const = 0;
    virtual void drawPoint(CrenderVertex v, Ccolour colour) = 0;
    // A 5x5 square outline centred on (x, y).
    virtual void drawMarker(int x, int y, Ccolour colour) = 0;
    // One raw device pixel; the base draws nothing.
    virtual void putPixel(int /*x*/, int /*y*/, uint16_t /*pixel*/) {}
    virtual void freeTexture(int slot) = 0;
    virtual void freeAllTextures() = 0;
};
