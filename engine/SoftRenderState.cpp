/*
 * Turns the target's geometry, the pixel masks and the texture images into the pointers and lookup
 * tables that span drawing reads. setSize, setTarget and setClip settle the clip rectangle, and a
 * null clipOrigin_ marks that nothing can be drawn. Pixel data is derived in a chain:
 * setPixelFormat fills channels_, builds shade_ from it, then converts each slot's texels through
 * shade_ into shaded_; loadTexture repeats only that last step for its slot. Nothing here locks,
 * so pending drawing has to be finished before a setter runs.
 */
#include "engine/SoftRenderState.h"

#include <algorithm>

#include "engine/ShadeLevels.h"
#include "engine/SpanFillerTable.h"
#include "foundation/Face.h"

CsoftRenderState::CsoftRenderState()
    : instructionSet_(spanfill::widest()),
      fillers_(&spanfill::fillersFor(instructionSet_)),
      shade_(std::make_unique<uint16_t[]>(size_t(kShadeColours) * kShadeLevels)),
      channels_(std::make_unique<uint16_t[]>(3 * spanfill::kChannelLevels * 16)) {
    retired_.reserve(kTextureSlots);
}

CsoftRenderState::~CsoftRenderState() = default;

void CsoftRenderState::setSize(int width, int height, int pitchBytes) {
    // A negative pitch becomes 0, so the upper bound of the width clamp cannot fall below its
    // lower bound, which std::clamp requires.
    pitch_ = std::max(pitchBytes, 0) >> 1;
    // A row never reaches into the next one, and the tables sized from it stay of a sane size.
    targetWidth_ = std::clamp(width, 0, std::min(pitch_, kMaxTargetSide));
    targetHeight_ = std::clamp(height, 0, kMaxTargetSide);
    clipX0_ = clipY0_ = 0;
    clipWidth_ = targetWidth_;
    clipHeight_ = targetHeight_;
    maxX_ = clipWidth_ - 1;
    maxY_ = clipHeight_ - 1;
    // The old address belongs to a buffer of another size.
    target_ = clipOrigin_ = nullptr;
    // Deferred triangles may still point into these images, so the caller has to drop them as
    // well; CsoftRenderer::init does so right after this call.
    retired_.clear();
}

void CsoftRenderState::updateClipOrigin() {
    if (target_ && clipWidth_ > 0 && clipHeight_ > 0) {
        clipOrigin_ = target_ + clipX0_ + ptrdiff_t(clipY0_) * pitch_;
        maxX_ = clipWidth_ - 1;
        maxY_ = clipHeight_ - 1;
    } else {
        clipOrigin_ = nullptr;
    }
}

void CsoftRenderState::setTarget(uint16_t* pixels) {
    target_ = pixels;
    updateClipOrigin();
    // An empty clip rectangle forgets the address too: a later setClip with a real area draws
    // nothing until setTarget is called again.
    if (!clipOrigin_) target_ = nullptr;
}

void CsoftRenderState::setClip(int x0, int y0, int x1, int y1) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, targetWidth_ - 1);
    y1 = std::min(y1, targetHeight_ - 1);
    clipX0_ = x0;
    clipY0_ = y0;
    // Both corners are inclusive, so 10 to 19 is 10 pixels wide. x0 has no upper limit and x1 no
    // lower one, so the difference is taken in 64 bits, where it cannot overflow; a reversed
    // rectangle ends up with size 0.
    clipWidth_ = static_cast<int>(std::max<int64_t>(int64_t(x1) - x0 + 1, 0));
    clipHeight_ = static_cast<int>(std::max<int64_t>(int64_t(y1) - y0 + 1, 0));
    updateClipOrigin();
}

// Steps down one enumerator at a time, which relies on the sets being ordered by width and on the
// lowest one running everywhere.
void CsoftRenderState::setInstructionSet(spanfill::InstructionSet set) {
    while (!spanfill::runs(set)) set = spanfill::InstructionSet(int(set) - 1);
    instructionSet_ = set;
    fillers_ = &spanfill::fillersFor(set);
}

const uint16_t* CsoftRenderState::texturePixels(int slot) const {
    if (slot < 0 || slot >= kTextureSlots) return nullptr;
    return textures_[slot].texels();
}

void CsoftRenderState::setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    red_ = ChannelMask(redMask);
    green_ = ChannelMask(greenMask);
    blue_ = ChannelMask(blueMask);
    // Each channel's 4 bits at 32 levels: level 0 black, 16 the colour itself, 31 nearly white;
    // the levels past 31 repeat it (spanfill::kChannelLevels).
    const ChannelMask* masks[3] = {&red_, &green_, &blue_};
    uint16_t* channels = channels_.get();
    for (int k = 0; k < 3; ++k) {
        for (uint32_t at = 0; at < uint32_t(spanfill::kChannelLevels); ++at) {
            const uint32_t level = std::min(at, uint32_t(kShadeLevels - 1));
            for (uint32_t bits = 0; bits < 16; ++bits)
                *channels++ =
                    static_cast<uint16_t>(masks[k]->place(shading::channelAt(bits, level)));
        }
    }
    // 4096 colours of 4 bits a channel, blue fastest, at 32 levels: each entry the OR of its
    // channels.
    auto channel = [&](int k, uint32_t level, uint32_t bits) {
        return channels_[(size_t(k) * spanfill::kChannelLevels + level) * 16 + bits];
    };
    uint16_t* entry = shade_.get();
    for (uint32_t colour = 0; colour < uint32_t(kShadeColours); ++colour)
        for (uint32_t level = 0; level < uint32_t(kShadeLevels); ++level)
            *entry++ = static_cast<uint16_t>(channel(0, level, colour >> 8) |
                                             channel(1, level, (colour >> 4) & 15) |
                                             channel(2, level, colour & 15));
    // Each channel loses its top bit: masks F800, 07E0 and 001F give 7BEF. A pixel shifted right
    // by one and ANDed with this has every channel halved, with no bit leaking in from its
    // neighbour.
    blendMask_ = static_cast<uint16_t>(((redMask >> 1) & redMask) | ((greenMask >> 1) & greenMask) |
                                       ((blueMask >> 1) & blueMask));
    // Has to come after shade_ is complete. The texels themselves are kept, so a format change
    // needs no reload.
    for (int slot = 0; slot < kTextureSlots; ++slot) shadeTexture(slot);
}

uint16_t CsoftRenderState::packColour(Ccolour colour) const {
    return static_cast<uint16_t>((red_.place(colour.r) & red_.mask) |
                                 (green_.place(colour.g) & green_.mask) |
                                 (blue_.place(colour.b) & blue_.mask));
}

void CsoftRenderState::shadeTexture(int slot) {
    const uint16_t* texels = textures_[slot].texels();
    if (!texels) {
        shaded_[slot].reset();
        return;
    }
    if (!shaded_[slot]) shaded_[slot].reset(new uint16_t[65536]);
    // Texel 0 (the transparent one) stays pixel 0, and no other texel is: level 16 of a colour
    // that is not black has a channel of at least 16.
    const uint16_t* shade = shade_.get();
    uint16_t* out = shaded_[slot].get();
    // shade_ is indexed by colour * 32 + level. A texel with its colour in the upper twelve bits
    // and zeros below only needs one shift: F000 becomes 1E000, which is colour F00 times 32, and
    // the OR selects level 16.
    for (int k = 0; k < 65536; ++k) out[k] = texels[k] ? shade[(texels[k] << 1) | 16] : 0;
}

int CsoftRenderState::loadTexture(int slot, std::string_view path, bool keepOld) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    // Recorded triangles hold plain pointers, so both images move out together. Taking shaded_
    // also makes shadeTexture allocate a new buffer instead of overwriting the one still being
    // read.
    if (keepOld && textures_[slot].image())
        retired_.push_back(Retired{textures_[slot].detach(), std::move(shaded_[slot])});
    const int loaded = textures_[slot].load(path);
    shadeTexture(slot);
    return loaded;
}

softraster::SpanKind CsoftRenderState::kindOf(uint32_t flags, int slot,
                                              const uint16_t*& image) const {
    using softraster::SpanKind;
    const bool shaded = flags & kFaceGouraud;
    const bool keyed = flags & kFaceTransparent;
    const bool translucent = flags & kFaceTranslucent;
    // A slot without a usable image is drawn in the face colour instead.
    const uint16_t* texels = (flags & kFaceTextured) ? texturePixels(slot) : nullptr;
    // Lit kinds get the raw texels, since their level varies along the span; unlit kinds get the
    // pixels already converted at level 16. Translucent wins over keyed below, and keyed has no
    // effect without a texture.
    image = !texels ? nullptr : shaded ? texels : shaded_[slot].get();
    if (texels && shaded)
        return translucent ? SpanKind::texturedLitBlend
               : keyed     ? SpanKind::texturedLitKey
                           : SpanKind::texturedLit;
    if (texels)
        return translucent ? SpanKind::texturedBlend
               : keyed     ? SpanKind::texturedKey
                           : SpanKind::textured;
    if (shaded) return translucent ? SpanKind::gouraudBlend : SpanKind::gouraud;
    return translucent ? SpanKind::flatBlend : SpanKind::flat;
}
