#include "engine/SoftRenderer.h"

#include <algorithm>
#include <cmath>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "engine/Cdd.h"
#include "engine/FloatToInt.h"
#include "engine/ShadeLevels.h"

namespace {

int threadsFor(int asked) {
    if (asked > 0) return asked;
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Whether the processor fetches a line for writing on a hint (PREFETCHW).
bool canClaimLines() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    return __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 8));
#else
    return false;
#endif
}

// Records ahead of the one being written whose lines are asked for.
constexpr int kClaimAhead = 12;

// Bands a thread: a few, so that a thread that finishes early finds another band waiting, but
// not more, as every band a triangle reaches sets it up again (two a thread: 1.5 set-ups a quad
// of the 32-row grid instead of 1.7, and flat frames measured faster on all cores than with three).
constexpr int kBandsPerThread = 2;
constexpr int kFewestRowsPerBand = 8;

}  // namespace

CsoftRenderer::CsoftRenderer(int threads)
    : shade_(std::make_unique<uint16_t[]>(size_t(kShadeColours) * kShadeLevels)),
      channels_(std::make_unique<uint16_t[]>(3 * spanfill::kChannelLevels * 16)),
      ring_(new Command[kRingSize]),
      listPublished_(new std::atomic<int64_t>[CbandPool::kMaxBands]),
      bandOfGroup_(new uint8_t[kMaxTargetSide / CrowCoverage::kGroupRows]),
      deferred_(new RecordedTriangle[kDeferredTriangles]),
      deferredRows_(new RowSpan[kDeferredTriangles]),
      bandState_(new BandState[CbandPool::kMaxBands]),
      pool_(std::make_unique<CbandPool>(static_cast<CbandWork&>(*this), threadsFor(threads))),
      adaptiveThreads_(threads <= 0),
      listEnd_(new int64_t[CbandPool::kMaxBands]),
      claims_(canClaimLines()) {
    retired_.reserve(kTextureSlots);
    makeLists();
    setBandsForClip();
}

CsoftRenderer::~CsoftRenderer() {
    finish();
    pool_.reset();
}

void CsoftRenderer::setThreadCount(int n) {
    finish();
    pool_.reset();
    pool_ = std::make_unique<CbandPool>(static_cast<CbandWork&>(*this), threadsFor(n));
    adaptiveThreads_ = n <= 0;
    knownDone_ = 0;
    makeLists();
    setBandsForClip();
}

void CsoftRenderer::makeLists() {
    const int threads = pool_->threadCount();
    const int bands = std::min(threads == 1 ? 1 : threads * kBandsPerThread, CbandPool::kMaxBands);
    if (bands > listBands_) {
        lists_.reset(new uint32_t[size_t(bands) * kRingSize]);
        listBands_ = bands;
    }
}

void CsoftRenderer::finish() {
    publish();
    pool_->drain();
}

void CsoftRenderer::setInstructionSet(spanfill::InstructionSet set) {
    finish();
    while (!spanfill::runs(set)) set = spanfill::InstructionSet(int(set) - 1);
    instructionSet_ = set;
    fillers_ = &spanfill::fillersFor(set);
}

void CsoftRenderer::publish() {
    const int bands = pool_->bandCount();
    for (int b = 0; b < bands; ++b) listPublished_[b].store(listEnd_[b], std::memory_order_release);
    pool_->publish(recorded_);
}

const uint16_t* CsoftRenderer::texturePixels(int slot) const {
    if (slot < 0 || slot >= kTextureSlots) return nullptr;
    return textures_[slot].texels();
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
    // frame takes the new one, and triangles recorded against the old one are dropped.
    target_ = clipOrigin_ = nullptr;
    coverageValid_ = false;
    deferredCount_ = 0;
    retired_.clear();

    coverage_.init(targetWidth_, targetHeight_);
    // A band's scratch rows, one pixel longer than the widest span.
    scratchPitch_ = targetWidth_ + 16;
    const int64_t scratch = int64_t(CbandPool::kMaxBands) * scratchPitch_;
    if (scratch > scratchCapacity_) {
        scratchMask_.reset(new uint8_t[size_t(scratch)]);
        allShown_.reset(new uint8_t[size_t(scratchPitch_)]);
        std::fill_n(allShown_.get(), scratchPitch_, uint8_t(1));
        scratchCapacity_ = scratch;
    }
    setBandsForClip();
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
    finish();
    if (pixels != target_) coverageValid_ = false;
    target_ = pixels;
    updateClipOrigin();
    if (!clipOrigin_) target_ = nullptr;
}

void CsoftRenderer::setClip(int x0, int y0, int x1, int y1) {
    finish();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, targetWidth_ - 1);
    y1 = std::min(y1, targetHeight_ - 1);
    clipX0_ = x0;
    clipY0_ = y0;
    clipWidth_ = static_cast<int>(std::max<int64_t>(int64_t(x1) - x0 + 1, 0));
    clipHeight_ = static_cast<int>(std::max<int64_t>(int64_t(y1) - y0 + 1, 0));
    updateClipOrigin();
    setBandsForClip();
    // Within a frame the new rectangle starts uncovered; outside one nothing is drawn until the
    // next frame begins.
    const bool inFrame = coverageValid_;
    coverageValid_ = false;
    if (inFrame && clipOrigin_) {
        recordReset();
        coverageValid_ = true;
    }
}

void CsoftRenderer::chooseFrameThreads() {
    // The bands stay cut for every thread: fewer threads take more bands each.
    if (adaptiveThreads_)
        pool_->setActiveThreads(pool_->threadsForFrame(int64_t(clipWidth_) * clipHeight_));
}

void CsoftRenderer::setBandsForClip() {
    const int threads = pool_->threadCount();
    int bands = threads == 1 ? 1 : threads * kBandsPerThread;
    bands = std::clamp(std::min({bands, clipHeight_ / kFewestRowsPerBand, listBands_}), 1,
                       CbandPool::kMaxBands);
    pool_->setBands(bands, recorded_);
    // Every published command has been run: the lists start empty.
    for (int b = 0; b < CbandPool::kMaxBands; ++b) {
        listEnd_[b] = 0;
        listPublished_[b].store(0, std::memory_order_relaxed);
        bandState_[b].read = 0;
    }
    for (int b = 0; b < bands; ++b) {
        int end;
        const int begin = bandRows(b, end);
        for (int group = begin / CrowCoverage::kGroupRows; group * CrowCoverage::kGroupRows < end;
             ++group)
            bandOfGroup_[group] = uint8_t(b);
    }
    // Rows may still log spans on planes in the old bands' tables (threads changed within a
    // frame): no band adds planes until the next reset.
    coverage_.closePlaneTables();
}

int CsoftRenderer::bandRows(int band, int& end) const {
    const int bands = pool_->bandCount();
    // Whole groups of rows, as the coverage hands out its stretches by groups.
    const int64_t rows = std::min(clipHeight_, targetHeight_);
    const int64_t groups = (rows + CrowCoverage::kGroupRows - 1) / CrowCoverage::kGroupRows;
    end = int(std::min(groups * (band + 1) / bands * CrowCoverage::kGroupRows, rows));
    return int(std::min(groups * band / bands * CrowCoverage::kGroupRows, rows));
}

CsoftRenderer::Command& CsoftRenderer::nextCommand() {
    // The slot is free once every band has run the command that used it last.
    // Every band's count is read only when the commands known to be done no longer free the
    // slot: reading them at every command costs a cache miss a band.
    if (recorded_ >= kRingSize && knownDone_ <= recorded_ - kRingSize) {
        knownDone_ = pool_->doneByAll();
        if (knownDone_ <= recorded_ - kRingSize) {
            publish();
            pool_->waitUntilDone(recorded_ - kRingSize + 1);
            knownDone_ = pool_->doneByAll();
        }
    }
    claimAhead(&ring_[(recorded_ + kClaimAhead) % kRingSize], sizeof(Command));
    return ring_[recorded_ % kRingSize];
}

void CsoftRenderer::claimAhead(const void* record, size_t bytes) const {
#if defined(__x86_64__) || defined(__i386__)
    if (!claims_) return;
    const char* line = static_cast<const char*>(record);
    for (size_t at = 0; at < bytes; at += 64) asm volatile("prefetchw %0" : : "m"(line[at]));
    asm volatile("prefetchw %0" : : "m"(line[bytes - 1]));
#else
    (void)record;
    (void)bytes;
#endif
}

void CsoftRenderer::submit(int32_t top, int32_t bottom) {
    const int64_t rows = std::min(clipHeight_, targetHeight_);
    top = std::max(top, 0);
    bottom = int32_t(std::min<int64_t>(bottom, rows));
    if (top < bottom) {
        const int first = bandOfGroup_[top / CrowCoverage::kGroupRows];
        const int last = bandOfGroup_[(bottom - 1) / CrowCoverage::kGroupRows];
        for (int b = first; b <= last; ++b)
            lists_[size_t(b) * kRingSize + size_t(listEnd_[b]++ % kRingSize)] = uint32_t(recorded_);
    }
    ++recorded_;
    if (recorded_ % kPublishEvery == 0) publish();
}

void CsoftRenderer::recordReset() {
    Command& command = nextCommand();
    command.type = CommandType::reset;
    submit(0, clipHeight_);
}

void CsoftRenderer::beginFrame(int) {
    if (!device_) return;
    finish();
    chooseFrameThreads();
    uint16_t* pixels = device_->Lock();
    device_->unlock();
    // Only a back buffer that holds the target as init described it is drawn into.
    if (device_->width() < targetWidth_ || device_->height() < targetHeight_ ||
        device_->pitch() / 2 != pitch_)
        pixels = nullptr;
    setTarget(pixels);
    deferredCount_ = 0;
    retired_.clear();
    coverageValid_ = clipOrigin_ != nullptr && pitch_ != 0;
    if (coverageValid_) recordReset();
}

int CsoftRenderer::endFrame() {
    if (!device_) return 0;
    const int bands = pool_->bandCount();
    for (int b = 0; b < bands; ++b) bandState_[b].spans = 0;
    if (clipOrigin_ && coverageValid_) {
        Command& command = nextCommand();
        command.type = CommandType::frameEnd;
        command.deferredCount = deferredCount_;
        submit(0, clipHeight_);
    }
    finish();
    int drawn = 0;
    for (int b = 0; b < bands; ++b) drawn += bandState_[b].spans;
    deferredCount_ = 0;
    retired_.clear();
    return drawn;
}

void CsoftRenderer::runBand(int band, int64_t, int64_t to) {
    int r1;
    const int r0 = bandRows(band, r1);
    const BandView view = bandView(band);
    BandState& state = bandState_[band];
    const uint32_t* list = lists_.get() + size_t(band) * kRingSize;
    const int64_t listed = listPublished_[band].load(std::memory_order_acquire);
    // The list may already hold commands published after `to`: they wait for the next run.
    int64_t at = state.read;
    for (; at < listed; ++at) {
        const uint32_t number = list[at % kRingSize];
        if (int32_t(number - uint32_t(to)) >= 0) break;
        const Command& command = ring_[number % kRingSize];
        switch (command.type) {
            case CommandType::triangle:
                runTriangle(command.triangle, view, r0, r1);
                break;
            case CommandType::quad:
                runQuad(command.quad, view, r0, r1);
                break;
            case CommandType::line:
                runLine(command.line, r0, r1);
                break;
            case CommandType::pixel:
                rowPixels(command.pixel.y)[command.pixel.x] = command.pixel.value;
                break;
            case CommandType::reset:
                coverage_.reset(r0, r1, clipWidth_);
                break;
            case CommandType::frameEnd:
                runFrameEnd(command.deferredCount, view, r0, r1);
                break;
        }
    }
    state.read = at;
}

void CsoftRenderer::setPixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    finish();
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
    lastFlags_ = kNoFace;  // colours pack anew
    blendMask_ = static_cast<uint16_t>(((redMask >> 1) & redMask) | ((greenMask >> 1) & greenMask) |
                                       ((blueMask >> 1) & blueMask));
    for (int slot = 0; slot < kTextureSlots; ++slot) shadeTexture(slot);
}

uint16_t CsoftRenderer::packColour(Ccolour colour) const {
    return static_cast<uint16_t>((red_.place(colour.r) & red_.mask) |
                                 (green_.place(colour.g) & green_.mask) |
                                 (blue_.place(colour.b) & blue_.mask));
}

void CsoftRenderer::shadeTexture(int slot) {
    lastFlags_ = kNoFace;  // the slot's images change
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
    for (int k = 0; k < 65536; ++k) out[k] = texels[k] ? shade[(texels[k] << 1) | 16] : 0;
}

int CsoftRenderer::loadTexture(int slot, std::string_view path) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    finish();
    // Translucent and keyed triangles recorded since the frame began may read the image being
    // replaced: it stays until the frame ends.
    if (deferredCount_ > 0 && textures_[slot].image())
        retired_.push_back(Retired{textures_[slot].detach(), std::move(shaded_[slot])});
    const int loaded = textures_[slot].load(path);
    shadeTexture(slot);
    return loaded;
}
