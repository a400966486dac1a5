#include "engine/SoftRenderer.h"

#include <algorithm>

#include "engine/Cdd.h"
#include "engine/FloatToInt.h"

CsoftRenderer::CsoftRenderer()
    : shade_(std::make_unique<uint16_t[]>(size_t(kShadeColours) * kShadeLevels)) {
    retired_.reserve(kTextureSlots);
}

CsoftRenderer::~CsoftRenderer() = default;

const uint16_t* CsoftRenderer::texturePixels(int slot) const {
    if (slot < 0 || slot >= kTextureSlots) return nullptr;
    return textures_[slot].texels();
}

void CsoftRenderer::show() {
    if (device_) device_->Show();
}

void CsoftRenderer::fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (device_) device_->FillRectangle(x0, y0, x1, y1, colour);
}

void CsoftRenderer::init(int width, int height, int pitchBytes) {
    pitch_ = std::max(pitchBytes, 0) >> 1;
    // A row never reaches into the next one, and the tables below stay of a sane size.
    targetWidth_ = std::clamp(width, 0, std::min(pitch_, kMaxTargetSide));
    targetHeight_ = std::clamp(height, 0, kMaxTargetSide);
    clipX0_ = clipY0_ = 0;
    clipWidth_ = targetWidth_;
    clipHeight_ = targetHeight_;
    maxX_ = clipWidth_ - 1;
    maxY_ = clipHeight_ - 1;
    // The old address belongs to a buffer of another size: nothing is drawn until the next
    // frame takes the new one, and spans recorded against the old one are dropped.
    target_ = clipOrigin_ = nullptr;
    frameOpen_ = false;
    deferredCount_ = 0;
    retired_.clear();

    if (targetHeight_ > rowCapacity_) {
        rowHead_ = std::make_unique<int32_t[]>(size_t(targetHeight_));
        rowCapacity_ = targetHeight_;
    }
    // Uncovered stretches are non-empty and separated by covered pixels, so a row never holds
    // more than (width + 1) / 2 of them; freed nodes are reused.
    int64_t nodes = int64_t(targetHeight_) * ((targetWidth_ + 1) / 2);
    if (nodes > poolCapacity_) {
        pool_.reset(new CoverageNode[size_t(nodes)]);
        poolCapacity_ = nodes;
    }
    int spans = std::max(kMinDeferredSpans, targetWidth_ * targetHeight_ / kPixelsPerDeferredSpan);
    if (spans > deferredCapacity_) {
        deferred_.reset(new DeferredSpan[size_t(spans)]);
        deferredCapacity_ = spans;
    }
    resetCoverage(false);
}

void CsoftRenderer::updateClipOrigin() {
    if (target_ && clipWidth_ > 0 && clipHeight_ > 0) {
        clipOrigin_ = target_ + clipX0_ + ptrdiff_t(clipY0_) * pitch_;
        maxX_ = clipWidth_ - 1;
        maxY_ = clipHeight_ - 1;
    } else {
        clipOrigin_ = nullptr;
    }
}

void CsoftRenderer::setTarget(uint16_t* pixels) {
    target_ = pixels;
    updateClipOrigin();
    if (!clipOrigin_) target_ = nullptr;
}

void CsoftRenderer::setClip(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, targetWidth_ - 1);
    y1 = std::min(y1, targetHeight_ - 1);
    clipX0_ = x0;
    clipY0_ = y0;
    clipWidth_ = static_cast<int>(std::max<int64_t>(int64_t(x1) - x0 + 1, 0));
    clipHeight_ = static_cast<int>(std::max<int64_t>(int64_t(y1) - y0 + 1, 0));
    updateClipOrigin();
    resetCoverage(frameOpen_);
}

void CsoftRenderer::resetCoverage(bool uncovered) {
    const int rows = std::min(clipHeight_, rowCapacity_);
    poolUsed_ = 0;
    freeNode_ = -1;
    if (!uncovered || clipWidth_ <= 0) {
        std::fill(rowHead_.get(), rowHead_.get() + rowCapacity_, -1);
        return;
    }
    for (int y = 0; y < rows; ++y) {
        pool_[y] = {0, clipWidth_, -1};
        rowHead_[y] = y;
    }
    poolUsed_ = rows;
}

int32_t CsoftRenderer::newNode() {
    if (freeNode_ >= 0) {
        int32_t node = freeNode_;
        freeNode_ = pool_[node].next;
        return node;
    }
    if (poolUsed_ >= poolCapacity_) return -1;  // cannot happen: the pool holds the worst case
    return poolUsed_++;
}

void CsoftRenderer::beginFrame(int) {
    if (!device_) return;
    uint16_t* pixels = device_->Lock();
    device_->unlock();
    // Only a back buffer that holds the target as init described it is drawn into.
    if (device_->width() < targetWidth_ || device_->height() < targetHeight_ ||
        device_->pitch() / 2 != pitch_)
        pixels = nullptr;
    setTarget(pixels);
    deferredCount_ = 0;
    retired_.clear();
    frameOpen_ = clipOrigin_ != nullptr && pitch_ != 0;
    resetCoverage(frameOpen_);
}

int CsoftRenderer::endFrame() {
    if (!device_) return 0;
    const int drawn = deferredCount_;
    for (int k = 0; k < drawn; ++k) drawDeferredSpan(deferred_[k]);
    deferredCount_ = 0;
    retired_.clear();
    frameOpen_ = false;
    return drawn;
}

void CsoftRenderer::drawDeferredSpan(const DeferredSpan& span) const {
    using namespace spanfill;
    const uint16_t* shade = shade_.get();
    const bool textured = span.flags & kFaceTextured;
    const bool shaded = span.flags & kFaceGouraud;
    const bool translucent = span.flags & kFaceTranslucent;
    const Perspective p{span.uz, span.vz, span.wz, span.uz16, span.vz16, span.wz16};
    if (textured && shaded) {
        if (translucent) {
            LitBlendRule rule{shade, span.shade, span.shadeStep, blendMask_};
            fillPerspective(span.row, span.start, span.end, span.texels, p, rule);
        } else {
            LitKeyedRule rule{shade, span.shade, span.shadeStep};
            fillPerspective(span.row, span.start, span.end, span.texels, p, rule);
        }
    } else if (textured) {
        if (translucent) {
            BlendRule rule{shade, blendMask_};
            fillPerspective(span.row, span.start, span.end, span.texels, p, rule);
        } else {
            KeyedRule rule{shade};
            fillPerspective(span.row, span.start, span.end, span.texels, p, rule);
        }
    } else if (shaded) {
        fillGouraudBlend(span.row, span.start, span.end, shade[(span.colourValue << 1) | 16],
                         span.shade, span.shadeStep, blendMask_);
    } else {
        fillFlatBlend(span.row, span.start, span.end, static_cast<uint16_t>(span.colourValue),
                      span.rowParity);
    }
}

void CsoftRenderer::setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    red_ = ChannelMask(redMask);
    green_ = ChannelMask(greenMask);
    blue_ = ChannelMask(blueMask);
    // 4096 colours of 4 bits a channel, blue fastest, at 32 levels: level 0 black, 16 the colour
    // itself, 31 nearly white.
    uint16_t* entry = shade_.get();
    for (uint32_t colour = 0; colour < uint32_t(kShadeColours); ++colour) {
        const uint32_t channel[3] = {colour >> 8, (colour >> 4) & 15, colour & 15};
        for (uint32_t level = 0; level < uint32_t(kShadeLevels); ++level) {
            uint32_t value[3];
            for (int k = 0; k < 3; ++k)
                value[k] = level <= 15 ? channel[k] * level
                                       : 16 * channel[k] + (16 - channel[k]) * (level - 16);
            *entry++ = static_cast<uint16_t>(red_.place(value[0]) | green_.place(value[1]) |
                                             blue_.place(value[2]));
        }
    }
    blendMask_ = static_cast<uint16_t>(((redMask >> 1) & redMask) | ((greenMask >> 1) & greenMask) |
                                       ((blueMask >> 1) & blueMask));
}

uint16_t CsoftRenderer::packColour(Ccolour colour) const {
    return static_cast<uint16_t>((red_.place(colour.r) & red_.mask) |
                                 (green_.place(colour.g) & green_.mask) |
                                 (blue_.place(colour.b) & blue_.mask));
}

int CsoftRenderer::loadTexture(int slot, std::string_view path) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    // Spans deferred since the frame began may point at the image being replaced.
    if (deferredCount_ > 0 && textures_[slot].image()) retired_.push_back(textures_[slot].detach());
    return textures_[slot].load(path);
}

void CsoftRenderer::drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                                 const CrenderVertex& c, int slot, Ccolour colour) {
    if (!clipOrigin_) return;
    CrenderVertex corners[3] = {a, b, c};
    if (flags & kFaceHalvedColours) {
        for (CrenderVertex& v : corners) {
            v.colour.b >>= 1;
            v.colour.g >>= 1;
            v.colour.r >>= 1;
        }
    }
    if (flags & kFaceWireframe) {
        // Lines take positions relative to the clip rectangle.
        for (CrenderVertex& v : corners) {
            v.screenX = saturateToInt(int64_t(v.screenX) - clipX0_);
            v.screenY = saturateToInt(int64_t(v.screenY) - clipY0_);
        }
        drawLine(flags, corners[0], corners[1], colour);
        drawLine(flags, corners[1], corners[2], colour);
        drawLine(flags, corners[2], corners[0], colour);
        return;
    }
    rasterise(flags, corners, slot, colour);
}

void CsoftRenderer::drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                             const CrenderVertex& c, const CrenderVertex& d, int slot,
                             Ccolour colour) {
    drawTriangle(flags, a, b, c, slot, colour);
    drawTriangle(flags, a, c, d, slot, colour);
}

namespace {

// Vertex brightness: luma of B, G, R darkened by the fog alpha, 0..64770.
int32_t brightness(Ccolour colour, int32_t fog) {
    int32_t luma = colour.b * 7208 + colour.g * 38666 + colour.r * 19660;
    return ((luma >> 8) & ~0xFF) * fog >> 8;
}

int32_t fogOf(const CrenderVertex& v) {
    // -1: fog is off. Anything else out of range is taken at its nearest limit.
    return v.fogAlpha == -1 ? 255 : std::clamp(v.fogAlpha, 0, 255);
}

int32_t limitShade(int32_t value) {
    return std::clamp(value, 0x100, 0xFE00);
}

}  // namespace

void CsoftRenderer::prepareCorner(const CrenderVertex& in, bool alphaFog, RasterVertex& out) const {
    out.x = int64_t(in.screenX) - clipX0_;
    out.y = int64_t(in.screenY) - clipY0_;
    out.u256 = in.u * 256.0f;
    out.v256 = in.v * 256.0f;
    out.wz = in.reciprocalDepth;
    out.uz = out.u256 * out.wz;
    out.vz = out.v256 * out.wz;
    out.shade = limitShade(alphaFog ? (in.colour.a * 256) * fogOf(in) >> 8
                                    : brightness(in.colour, fogOf(in)));
}

void CsoftRenderer::rasterise(uint32_t flags, const CrenderVertex* corners, int slot,
                              Ccolour colour) {
    bool textured = flags & kFaceTextured;
    const bool shaded = flags & kFaceGouraud;
    const bool keyed = flags & kFaceTransparent;
    const bool translucent = flags & kFaceTranslucent;
    bool missingTexture = false;
    texels_ = nullptr;
    if (textured) {
        texels_ = texturePixels(slot);
        // A slot without a usable image is drawn in the face colour instead.
        if (!texels_) {
            textured = false;
            missingTexture = true;
            flags &= ~uint32_t(kFaceTextured);
        }
    }
    flags_ = flags;
    if (!textured) {
        colourValue_ =
            shaded ? uint32_t((colour.r & 0xF0) << 8 | (colour.g & 0xF0) << 4 | (colour.b & 0xF0))
            : missingTexture ? packColour(colour)
                             : 0;
    }
    const bool alphaFog = !textured && shaded && translucent;
    for (int k = 0; k < 3; ++k) prepareCorner(corners[k], alphaFog, corners_[k]);
    remainder_ = 0;

    if (textured && shaded) {
        if (translucent)
            rasterTexturedLitBlend();
        else if (keyed)
            rasterTexturedLitKey();
        else
            rasterTexturedLit();
    } else if (textured) {
        if (translucent)
            rasterTexturedBlend();
        else if (keyed)
            rasterTexturedKey();
        else
            rasterTextured();
    } else if (shaded) {
        if (translucent)
            rasterGouraudBlend();
        else
            rasterGouraud();
    } else {
        if (translucent)
            rasterFlatBlend();
        else
            rasterFlat();
    }
}
