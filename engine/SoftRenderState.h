#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/SoftCommands.h"
#include "foundation/Colour.h"
#include "foundation/PixelMask.h"
#include "foundation/SwTexture.h"

namespace spanfill {
enum class InstructionSet;
struct FillerTable;
}  // namespace spanfill

// What the software renderer draws with: the target and its clip rectangle, the pixel format and
// the shade tables made from it, the texture slots, and the span fillers. The bands read it while
// they run; it changes only while none runs (the renderer waits for them first).
//
// Every table is sized here, by the constructor and setSize; nothing is allocated while a frame
// is drawn.
class CsoftRenderState {
public:
    static constexpr int kTextureSlots = 32;
    static constexpr int kShadeColours = 4096;
    static constexpr int kShadeLevels = 32;
    static constexpr int kMaxTargetSide = 8192;

    CsoftRenderState();
    ~CsoftRenderState();
    CsoftRenderState(const CsoftRenderState&) = delete;
    CsoftRenderState& operator=(const CsoftRenderState&) = delete;

    // A target of that size; the clip rectangle becomes all of it, and no pixels are drawn until
    // setTarget gives an address.
    void setSize(int width, int height, int pitchBytes);
    void setTarget(uint16_t* pixels);
    // The clip rectangle, cut to the target.
    void setClip(int x0, int y0, int x1, int y1);

    uint16_t* target() const { return target_; }
    // The clip rectangle's first pixel; null while nothing can be drawn.
    uint16_t* clipOrigin() const { return clipOrigin_; }
    uint16_t* rowPixels(int y) const { return clipOrigin_ + ptrdiff_t(y) * pitch_; }
    int clipX0() const { return clipX0_; }
    int clipY0() const { return clipY0_; }
    int clipWidth() const { return clipWidth_; }
    int clipHeight() const { return clipHeight_; }
    int maxX() const { return maxX_; }
    int maxY() const { return maxY_; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }
    int pitch() const { return pitch_; }  // pixels

    void setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
    // The colour as a target pixel (flat lines, untextured unshaded faces).
    uint16_t packColour(Ccolour colour) const;
    const ChannelMask& red() const { return red_; }
    const ChannelMask& green() const { return green_; }
    const uint16_t* shadeTable() const { return shade_.get(); }
    // The shade table split by channel, which the wide fillers read (spanfill::kChannelLevels).
    const uint16_t* channels() const { return channels_.get(); }
    uint16_t blendMask() const { return blendMask_; }

    // keepOld: triangles recorded since the frame began may read the image being replaced; it
    // stays until releaseRetired.
    int loadTexture(int slot, std::string_view path, bool keepOld);
    void releaseRetired() { retired_.clear(); }
    const uint16_t* texturePixels(int slot) const;
    // The fill kind of a face, and the image it reads (null for the untextured kinds).
    softraster::SpanKind kindOf(uint32_t flags, int slot, const uint16_t*& image) const;

    // The span fillers of an instruction set, or of the widest one that runs below it.
    void setInstructionSet(spanfill::InstructionSet set);
    spanfill::InstructionSet instructionSet() const { return instructionSet_; }
    const spanfill::FillerTable* fillers() const { return fillers_; }

private:
    void updateClipOrigin();
    // The slot's image at the plain level, as target pixels.
    void shadeTexture(int slot);

    uint16_t* target_ = nullptr;
    uint16_t* clipOrigin_ = nullptr;
    int clipX0_ = 0, clipY0_ = 0;
    int clipWidth_ = 0, clipHeight_ = 0;
    int maxX_ = -1, maxY_ = -1;
    int targetWidth_ = 0, targetHeight_ = 0;
    int pitch_ = 0;  // pixels
    spanfill::InstructionSet instructionSet_;
    const spanfill::FillerTable* fillers_;

    ChannelMask red_, green_, blue_;
    uint16_t blendMask_ = 0;
    std::unique_ptr<uint16_t[]> shade_;
    std::unique_ptr<uint16_t[]> channels_;

    CswTexture textures_[kTextureSlots];
    // Each slot's image at the plain level as target pixels (65536 of them), beside its texels.
    std::unique_ptr<uint16_t[]> shaded_[kTextureSlots];
    // Images replaced while deferred triangles that read them wait.
    struct Retired {
        std::unique_ptr<Ctga> image;
        std::unique_ptr<uint16_t[]> shaded;
    };
    std::vector<Retired> retired_;
};
