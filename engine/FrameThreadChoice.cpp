#include "engine/FrameThreadChoice.h"

#include <algorithm>

namespace {

// Past this many frames of one way, a new frame moves its mean by this share: little, so that
// the rare frame in which a thread lost its core counts as often as it comes, and no more.
constexpr int kFramesMeant = 16;
// The first frames of a size fault its memory in and fill the caches, taking several times what
// the frames after them take: they are not timed. With the command ring written through when it
// is made, only the first one or two are slower (measured at 640x480 and 1920x1080); more, drawn
// on all the threads whichever way turns out faster, cost all-cores frames beside busy programs
// 2 % of a benchmark run.
constexpr int kWarmingFrames = 4;
// A look draws this many frames the other way and times only the last: the first after a change
// of way finds the workers asleep, or spinning in vain, and the caches of other cores; frames
// that come far apart find them so every time, and then the last does too.
constexpr int kLookFrames = 2;
// A look costs what its frames and the first frame back in the usual way (which finds the workers
// asleep, or the caches of other cores, as well) take beyond as many frames of the usual way; the
// next comes no sooner than kLookCost times that many frames later: looks add no more than
// 1/kLookCost to the frames. Counted without that first frame back, or only when the look found
// its way slower, looks beside four busy programs added 1-4 % to frames of 640x480; with a share
// of 1/64 still 1 %, where one thread is the faster way: all cores were then slower than one.
constexpr double kLookCost = 256;
// A frame drawn alone that takes several times its mean lost the recording thread's core to
// another program, which would have held a frame on the threads just the same (they need the
// recording thread too): it counts as this many times the mean at most. Counted whole, one such
// frame of 10 ms beside frames of 100 us sent the frames to the slower threads for hundreds of
// frames, until the looks wore it down. The threads' own long frames count whole: a worker that
// loses its core holds only the threads' way.
constexpr double kLongestAloneFrame = 4;

}  // namespace

void CframeThreadChoice::Estimate::add(double sample) {
    frames = std::min(frames + 1, kFramesMeant);
    nanoseconds += (sample - nanoseconds) / frames;
}

void CframeThreadChoice::look() {
    lookLeft_ = kLookFrames;
    sinceLook_ = 0;
    lookSpent_ = 0;
    lookSlower_ = false;
}

void CframeThreadChoice::putOffLook() {
    const double usual = (aloneUsual_ ? alone_ : shared_).nanoseconds;
    if (usual <= 0) return;
    const double cost = lookSpent_ / usual - (kLookFrames + 1);
    // A look that found its way still the slower puts the next off twice as far as before.
    const double later =
        std::min(lookSlower_ ? 2.0 * lookAfter_ : lookAfter_, double(kLastLookAfter));
    lookAfter_ = int(std::min(std::max(later, kLookCost * cost), double(kLongestLookAfter)));
}

void CframeThreadChoice::lookSoon() {
    lookLeft_ = 0;
    lookAfter_ = kFirstLookAfter;
    sinceLook_ = 0;
}

int CframeThreadChoice::next(int most, int64_t pixels) {
    const bool wasAlone = drawingAlone_;
    const bool wasLooking = looking_;
    returning_ = false;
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
        returning_ = wasLooking && !looking_ && drawingAlone_ != wasAlone;
    }
    if (looking_) --lookLeft_;
    timed_ = warming_ == 0 && drawingAlone_ == wasAlone && most > 1;
    warming_ = std::max(warming_ - 1, 0);
    return drawingAlone_ ? 1 : most;
}

void CframeThreadChoice::took(std::chrono::nanoseconds time) {
    const double sample = double(time.count());
    if (looking_ || returning_) lookSpent_ += sample;
    if (returning_) putOffLook();
    if (!timed_) return;
    Estimate& drawn = drawingAlone_ ? alone_ : shared_;
    drawn.add(drawingAlone_ && drawn.frames >= kFramesMeant
                  ? std::min(sample, kLongestAloneFrame * drawn.nanoseconds)
                  : sample);
    if (!looking_ || lookLeft_ > 0) return;
    // Still the slower only if this frame was too: a way slower on the whole but not this time
    // carries in its mean some long frame of before, which the looks wear down at the same pace,
    // rather than ever more slowly (one frame of a few milliseconds among the first of the
    // threads otherwise kept a frame of 200 us on one thread for a thousand frames).
    const Estimate& usual = drawingAlone_ ? shared_ : alone_;
    lookSlower_ = drawn.nanoseconds >= usual.nanoseconds && sample >= usual.nanoseconds;
}
