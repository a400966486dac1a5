#include "engine/FrameThreadChoice.h"

#include <algorithm>

namespace {

// Past this many frames of one way, a new frame moves its mean by this share: little, so that
// the rare frame in which a thread lost its core counts as often as it comes, and no more.
constexpr int kFramesMeant = 16;
// The first frames of a size fault its memory in and fill the caches, taking several times what
// the frames after them take: they are not timed.
constexpr int kWarmingFrames = 16;
// A look draws this many frames the other way and times only the last: the first after a change
// of way finds the workers asleep, or spinning in vain, and the caches of other cores; frames
// that come far apart find them so every time, and then the last does too.
constexpr int kLookFrames = 2;
// Looks at a way whose frames take r times the usual come no more often than every
// kLookCost x kLookFrames x (r - 1) frames: they add no more than 1/kLookCost to the frames.
constexpr double kLookCost = 64;

}  // namespace

void CframeThreadChoice::Estimate::add(double sample) {
    frames = std::min(frames + 1, kFramesMeant);
    nanoseconds += (sample - nanoseconds) / frames;
}

void CframeThreadChoice::look() {
    lookLeft_ = kLookFrames;
    sinceLook_ = 0;
}

void CframeThreadChoice::lookSoon() {
    lookLeft_ = 0;
    lookAfter_ = kFirstLookAfter;
    sinceLook_ = 0;
}

int CframeThreadChoice::next(int most, int64_t pixels) {
    const bool wasAlone = drawingAlone_;
    if (pixels != pixels_) {
        pixels_ = pixels;
        warming_ = kWarmingFrames;
        alone_ = {};
        shared_ = {};
        lookSoon();
    }
    if (most <= 1) {
        drawingAlone_ = true;
        looking_ = false;
    } else if (lookLeft_ > 0) {
        drawingAlone_ = !aloneUsual_;
        looking_ = true;
    } else if (!shared_.known() || !alone_.known()) {
        // Each way is drawn until it has been timed, the threads first.
        drawingAlone_ = shared_.known();
        looking_ = false;
    } else {
        const bool aloneFaster = alone_.nanoseconds < shared_.nanoseconds;
        if (aloneFaster != aloneUsual_) {
            // The other way, faster until now, is looked at again soon.
            aloneUsual_ = aloneFaster;
            lookSoon();
        }
        if (++sinceLook_ >= lookAfter_) look();
        looking_ = lookLeft_ > 0;
        drawingAlone_ = aloneUsual_ != looking_;
    }
    if (looking_) --lookLeft_;
    timed_ = warming_ == 0 && drawingAlone_ == wasAlone && most > 1;
    warming_ = std::max(warming_ - 1, 0);
    return drawingAlone_ ? 1 : most;
}

void CframeThreadChoice::took(std::chrono::nanoseconds time) {
    if (!timed_) return;
    const double sample = double(time.count());
    Estimate& drawn = drawingAlone_ ? alone_ : shared_;
    drawn.add(sample);
    if (!looking_ || lookLeft_ > 0) return;
    const Estimate& usual = drawingAlone_ ? shared_ : alone_;
    if (drawn.nanoseconds < usual.nanoseconds) return;
    // Slower on the whole, but not this time: its mean still carries some long frame of before,
    // which the looks wear down at the same pace, rather than ever more slowly (one frame of a
    // few milliseconds among the first of the threads otherwise kept a frame of 200 us on one
    // thread for a thousand frames).
    if (sample < usual.nanoseconds) return;
    // Still the slower: looked at half as often as before, and far slower seldom.
    const double costly = kLookCost * kLookFrames * (sample / usual.nanoseconds - 1);
    lookAfter_ = int(std::clamp(std::max(2.0 * lookAfter_, costly), 0.0, double(kLastLookAfter)));
}
