#pragma once

#include <cstdint>

#include "engine/BackBufferFormat.h"
#include "engine/RenderVertex.h"
#include "engine/TextureSlots.h"
#include "foundation/Colour.h"
#include "platform/Hardware3d.h"

// Drawing through the hardware 3D device: the render states chosen per primitive, with the
// memory of what the last primitive set, and the vertex records of triangles, quads, lines and
// pixels, lit as the software renderer lights them. Positions are in target pixels. Without an
// attached device every call does nothing; each drawing call says whether it drew.
class CdeviceDrawing {
public:
    CdeviceDrawing(const CtextureSlots& textures, const CbackBufferFormat& format)
        : m_textures(textures), m_format(format) {}

    // The device drawn through while it is drawing; null when it stops.
    void attach(platform::Device3d* device) { m_device = device; }

    // The render settings drawn with.
    void setFogColour(Ccolour colour) { m_fogColour = colour; }
    Ccolour fogColour() const { return m_fogColour; }
    void setFogEnable(int on) { m_fogEnable = on; }
    int fogEnable() const { return m_fogEnable; }
    void setTextureFiltering(int on) { m_filtering = on; }
    int textureFiltering() const { return m_filtering; }
    void setDither(int on) { m_dither = on; }
    int dither() const { return m_dither; }

    // Every render state to its default, and the state memory cleared (after a scene begins).
    void setDefaultRenderStates();
    void setPrimitiveState(uint32_t flags, int slot);
    bool drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour);
    bool drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot, Ccolour colour);
    // Opaque, untextured and unfogged, in the colour.
    bool drawLine(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b, Ccolour colour);
    // One pixel of the back buffer's format, over what was drawn before it in the scene and
    // under what follows.
    bool putPixel(int x, int y, uint16_t pixel);

private:
    // Lines and pixels: untextured, opaque and unfogged whatever the last primitive left; the
    // state memory says so, so that the next primitive sends its own states again.
    void setOverlayStates(bool depthWrites);
    // Shaded faces are lit as the software renderer lights them: the level of a vertex colour
    // (ShadeLevels.h), and what a texel or a face colour becomes at that level.
    int vertexLevel(Ccolour vertex, uint32_t flags) const;
    void litTexel(int level, Ccolour& diffuse, Ccolour& specular) const;
    Ccolour litColour(Ccolour face, int level) const;
    uint32_t primitiveFlags(uint32_t flags, int slot, const CrenderVertex* const* corners,
                            int n) const;
    bool drawPolygon(platform::Primitive3d type, uint32_t flags,
                     const CrenderVertex* const* corners, int n, int slot, Ccolour colour);

    const CtextureSlots& m_textures;
    const CbackBufferFormat& m_format;
    platform::Device3d* m_device = nullptr;

    Ccolour m_fogColour{0, 0, 0, 64};
    int m_fogEnable = 0;
    int m_filtering = 1;
    int m_dither = 1;

    // Render-state memory of the scene: the last primitive's flags, the slot whose texture is
    // set, the last specular switch, and whether a line or pixel switched the fog or the depth
    // writes off or took its own depth test.
    uint32_t m_lastFlags = 0;
    int m_slotSet = -1;
    int m_lastSpecular = 0;
    bool m_fogOffForOverlay = false;
    bool m_depthOffForOverlay = false;
    bool m_overlayDepthTest = false;
};
