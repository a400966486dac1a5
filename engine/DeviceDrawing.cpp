// Drawing through the hardware 3D device: the render states chosen per primitive, and the vertex
// records of triangles, quads, lines and pixels.
#include <algorithm>
#include <cmath>

#include "engine/DeviceDrawing.h"
#include "engine/ShadeLevels.h"
#include "foundation/Face.h"

using platform::RenderState;
namespace state3d = platform::state3d;

namespace {

platform::TlVertex tlVertex(const CrenderVertex& v, Ccolour diffuse, Ccolour specular,
                            bool textured) {
    platform::TlVertex out;
    out.sx = float(v.screenX);
    out.sy = float(v.screenY);
    const float rhw = v.reciprocalDepth;
    out.rhw = rhw > 0.0f && std::isfinite(rhw) ? rhw : 1.0f;
    // The depth follows the reciprocal of the view depth, which is what changes linearly across
    // the screen, so that faces that meet or cross do so where they really do (the view depth
    // itself, taken linearly, leaves a jagged seam). Nearer than one unit counts as in front.
    out.sz = std::max(1.0f - out.rhw, 0.0f);
    out.diffuse = diffuse.word();
    out.specular = specular.word();
    out.tu = textured ? v.u * (1.0f / 256.0f) : 0.0f;
    out.tv = textured ? v.v * (1.0f / 256.0f) : 0.0f;
    return out;
}

uint8_t doubled(uint8_t c) {
    return uint8_t(std::min(2 * int(c), 255));
}

uint8_t channelByte(uint32_t value) {
    return uint8_t(std::min(value, 255u));
}

}  // namespace

void CdeviceDrawing::setDefaultRenderStates() {
    if (!m_device) return;
    platform::Device3d& d = *m_device;
    const uint32_t filter = m_filtering ? state3d::filterLinear : state3d::filterNearest;
    d.setRenderState(RenderState::textureHandle, 0);
    d.setRenderState(RenderState::shadeMode, state3d::shadeFlat);
    d.setRenderState(RenderState::fillMode, state3d::fillSolid);
    d.setRenderState(RenderState::texturePerspective, 1);
    d.setRenderState(RenderState::textureMapBlend, state3d::mapModulate);
    d.setRenderState(RenderState::zWriteEnable, 1);
    d.setRenderState(RenderState::alphaBlendEnable, 0);
    d.setRenderState(RenderState::specularEnable, 0);
    d.setRenderState(RenderState::textureMag, filter);
    d.setRenderState(RenderState::textureMin, filter);
    d.setRenderState(RenderState::ditherEnable, uint32_t(m_dither));
    d.setRenderState(RenderState::antialias, 0);
    d.setRenderState(RenderState::fogEnable, uint32_t(m_fogEnable));
    d.setRenderState(RenderState::fogColour, m_fogColour.word());
    d.setRenderState(RenderState::colourKeyEnable, 0);
    d.setRenderState(RenderState::alphaTestEnable, 0);
    d.setRenderState(RenderState::srcBlend, state3d::blendOne);
    d.setRenderState(RenderState::destBlend, state3d::blendZero);
    d.setRenderState(RenderState::stippledAlpha, 0);
    // Of two faces at one depth the first drawn stays, as in the software renderer.
    d.setRenderState(RenderState::zFunc, state3d::compareLess);
    m_lastFlags = 0;
    m_slotSet = -1;
    m_lastSpecular = 0;
    m_fogOffForOverlay = false;
    m_depthOffForOverlay = false;
    m_overlayDepthTest = false;
}

namespace {

void setBlending(platform::Device3d& d, bool translucent) {
    d.setRenderState(RenderState::zWriteEnable, translucent ? 0 : 1);
    d.setRenderState(RenderState::alphaBlendEnable, translucent ? 1 : 0);
    d.setRenderState(RenderState::srcBlend,
                     translucent ? state3d::blendSrcAlpha : state3d::blendOne);
    d.setRenderState(RenderState::destBlend,
                     translucent ? state3d::blendInvSrcAlpha : state3d::blendZero);
    d.setRenderState(RenderState::textureMapBlend,
                     translucent ? state3d::mapModulateAlpha : state3d::mapModulate);
}

}  // namespace

void CdeviceDrawing::setPrimitiveState(uint32_t flags, int slot) {
    if (!m_device) return;
    platform::Device3d& d = *m_device;
    // A line or pixel switched the fog or the depth writes off: this primitive has them as the
    // scene does.
    if (m_fogOffForOverlay) {
        d.setRenderState(RenderState::fogEnable, uint32_t(m_fogEnable));
        m_fogOffForOverlay = false;
    }
    if (m_depthOffForOverlay) {
        d.setRenderState(RenderState::zWriteEnable, m_lastFlags & kFaceTranslucent ? 0 : 1);
        m_depthOffForOverlay = false;
    }
    if (m_overlayDepthTest) {
        d.setRenderState(RenderState::zFunc, state3d::compareLess);
        m_overlayDepthTest = false;
    }
    const uint32_t changed = flags ^ m_lastFlags;
    if (changed & kFaceGouraud)
        d.setRenderState(RenderState::shadeMode,
                         flags & kFaceGouraud ? state3d::shadeGouraud : state3d::shadeFlat);
    if (changed & kFaceTransparent)
        d.setRenderState(RenderState::colourKeyEnable, flags & kFaceTransparent ? 1 : 0);
    if (changed & kFaceTranslucent) setBlending(d, flags & kFaceTranslucent);

    const bool textured =
        (flags & kFaceTextured) && slot >= 0 && slot < CtextureSlots::kTextureSlots;
    if (textured && slot != m_slotSet) {
        d.setRenderState(RenderState::textureHandle, m_textures.slot(slot).handle);
        m_slotSet = slot;
    } else if (!textured && m_slotSet != -1) {
        d.setRenderState(RenderState::textureHandle, 0);
        m_slotSet = -1;
    }
    if (m_filtering && (changed & kFaceTransparent)) {
        // Colour-keyed texels must not blend with their black neighbours.
        const uint32_t filter =
            flags & kFaceTransparent ? state3d::filterNearest : state3d::filterLinear;
        d.setRenderState(RenderState::textureMag, filter);
        d.setRenderState(RenderState::textureMin, filter);
    }
    const bool alphaTexture = textured && m_textures.slot(slot).alpha;
    const int specular =
        ((flags & kFaceTranslucent) && alphaTexture) || (flags & kFaceHalvedColours) ? 0 : 1;
    if (specular != m_lastSpecular) {
        d.setRenderState(RenderState::specularEnable, uint32_t(specular));
        m_lastSpecular = specular;
    }
    m_lastFlags = flags;
}

uint32_t CdeviceDrawing::primitiveFlags(uint32_t flags, int slot,
                                        const CrenderVertex* const* corners, int n) const {
    // A slot without a texture draws the face in its colour, as the software renderer does.
    if ((flags & kFaceTextured) &&
        (slot < 0 || slot >= CtextureSlots::kTextureSlots || !m_textures.slot(slot).handle))
        flags &= ~uint32_t(kFaceTextured);
    if (flags & kFaceCornerAlpha) {
        for (int i = 0; i < n; ++i)
            if (corners[i]->colour.a < 255) flags |= kFaceTranslucent;
    }
    return flags;
}

int CdeviceDrawing::vertexLevel(Ccolour c, uint32_t flags) const {
    if (flags & kFaceHalvedColours) {
        c.b >>= 1;
        c.g >>= 1;
        c.r >>= 1;
    }
    if ((flags & kFaceDoubledColour) && !m_lastSpecular) {
        c = {doubled(c.b), doubled(c.g), doubled(c.r), c.a};
    }
    // The fog is the device's: it darkens by the fog factor as the software renderer's level
    // does.
    return shading::levelOf(shading::limited(shading::brightness(c, 255)));
}

void CdeviceDrawing::litTexel(int level, Ccolour& diffuse, Ccolour& specular) const {
    // Below 16 the texel darkens through the diffuse colour; above it, where the specular colour
    // is on, it goes toward white by the part the specular colour adds.
    const uint32_t up = m_lastSpecular ? uint32_t(std::max(level - 16, 0)) : 0;
    const uint8_t d = channelByte(up ? 16 * (16 - up) : 16 * uint32_t(level));
    diffuse = {d, d, d, diffuse.a};
    const auto s = uint8_t(16 * up);
    specular = {s, s, s, specular.a};
}

Ccolour CdeviceDrawing::litColour(Ccolour face, int level) const {
    const auto at = [&](uint8_t channel) {
        return channelByte(shading::channelAt(channel >> 4, uint32_t(level)));
    };
    return m_format.asStored({at(face.b), at(face.g), at(face.r), 255});
}

bool CdeviceDrawing::drawPolygon(platform::Primitive3d type, uint32_t flags,
                                 const CrenderVertex* const* corners, int n, int slot,
                                 Ccolour colour) {
    if (!m_device) return false;
    if (flags & kFaceWireframe) {
        for (int i = 0; i < n; ++i) drawLine(flags, *corners[i], *corners[(i + 1) % n], colour);
        return true;
    }
    flags = primitiveFlags(flags, slot, corners, n);
    setPrimitiveState(flags, slot);
    const bool shaded = flags & kFaceGouraud;
    const bool textured = flags & kFaceTextured;
    const bool translucent = flags & kFaceTranslucent;
    const bool alphaTexture = textured && m_textures.slot(slot).alpha;
    platform::TlVertex out[4];
    for (int i = 0; i < n; ++i) {
        const CrenderVertex& v = *corners[i];
        const Ccolour c = v.colour;
        Ccolour diffuse{255, 255, 255, 255};
        Ccolour specular{0, 0, 0, 255};
        if (shaded && textured) {
            litTexel(vertexLevel(c, flags), diffuse, specular);
            diffuse.a = c.a;
        } else if (shaded) {
            diffuse = litColour(colour, vertexLevel(c, flags));
            diffuse.a = c.a;
        } else if (textured) {
            diffuse.a = translucent && !alphaTexture ? c.a : 255;
        } else {
            diffuse = m_format.asStored(colour);
        }
        // The fog factor rides in the specular alpha: -1 (no fog computed) reads as 255.
        specular.a = uint8_t(v.fogAlpha & 0xFF);
        out[i] = tlVertex(v, diffuse, specular, textured);
    }
    m_device->drawPrimitive(type, out, n);
    return true;
}

bool CdeviceDrawing::drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                                  const CrenderVertex& c, int slot, Ccolour colour) {
    const CrenderVertex* corners[3] = {&a, &b, &c};
    return drawPolygon(platform::Primitive3d::triangleList, flags, corners, 3, slot, colour);
}

bool CdeviceDrawing::drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                              const CrenderVertex& c, const CrenderVertex& d, int slot,
                              Ccolour colour) {
    const CrenderVertex* corners[4] = {&a, &b, &c, &d};
    return drawPolygon(platform::Primitive3d::triangleFan, flags, corners, 4, slot, colour);
}

void CdeviceDrawing::setOverlayStates(bool depthWrites) {
    platform::Device3d& d = *m_device;
    if (m_slotSet != -1) {
        d.setRenderState(RenderState::textureHandle, 0);
        m_slotSet = -1;
    }
    if (m_lastFlags & kFaceTranslucent) {
        setBlending(d, false);
        m_lastFlags &= ~uint32_t(kFaceTranslucent);
    }
    if (m_lastSpecular) {
        d.setRenderState(RenderState::specularEnable, 0);
        m_lastSpecular = 0;
    }
    if (m_fogEnable && !m_fogOffForOverlay) {
        d.setRenderState(RenderState::fogEnable, 0);
        m_fogOffForOverlay = true;
    }
    // Of two lines or pixels at one depth the last drawn shows, as in the software renderer.
    if (!m_overlayDepthTest) {
        d.setRenderState(RenderState::zFunc, state3d::compareLessEqual);
        m_overlayDepthTest = true;
    }
    if (depthWrites == m_depthOffForOverlay) {
        d.setRenderState(RenderState::zWriteEnable, depthWrites ? 1 : 0);
        m_depthOffForOverlay = !depthWrites;
    }
}

bool CdeviceDrawing::drawLine(uint32_t, const CrenderVertex& a, const CrenderVertex& b,
                              Ccolour colour) {
    if (!m_device) return false;
    setOverlayStates(true);
    Ccolour opaque = m_format.asStored(colour);
    opaque.a = 255;
    platform::TlVertex out[2] = {tlVertex(a, opaque, Ccolour{0, 0, 0, 255}, false),
                                 tlVertex(b, opaque, Ccolour{0, 0, 0, 255}, false)};
    // The hardware leaves out a line's last pixel; the software renderer draws both ends. Past
    // the end by 0.6 of a pixel along the longer axis, the line leaves that pixel as well and
    // so takes it, and no more (a line of no length goes right).
    const float dx = out[1].sx - out[0].sx, dy = out[1].sy - out[0].sy;
    const float longer = std::max(std::fabs(dx), std::fabs(dy));
    out[1].sx += longer > 0 ? 0.6f * dx / longer : 0.6f;
    out[1].sy += longer > 0 ? 0.6f * dy / longer : 0.0f;
    m_device->drawPrimitive(platform::Primitive3d::lineList, out, 2);
    return true;
}

bool CdeviceDrawing::putPixel(int x, int y, uint16_t pixel) {
    if (!m_device) return false;
    // Over everything drawn so far, under everything that follows, as a pixel written into
    // memory at once would be.
    setOverlayStates(false);
    platform::TlVertex out{};
    out.sx = float(x);
    out.sy = float(y);
    out.rhw = 1.0f;
    out.diffuse = m_format.unpack(pixel).word();
    out.specular = 0xFF000000u;
    m_device->drawPrimitive(platform::Primitive3d::pointList, &out, 1);
    return true;
}
