/*
 * Regroups sample blocks of whatever size into 10 ms frames, measures each one's level and turns
 * runs of loud frames into begin, audio and end calls on the sink. Each frame updates the
 * background before it is judged against it. Outside an utterance, frames wait in a short queue
 * that is handed over when one begins; inside, they go straight to the sink. After the last feed,
 * finish must run to close an open utterance.
 */
#include "platform/speech/SpeechDetector.h"

#include <algorithm>
#include <cmath>

namespace platform {

double SpeechDetector::levelDb(const int16_t* frame, size_t count) {
    double energy = 0;
    for (size_t i = 0; i < count; ++i) energy += double(frame[i]) * double(frame[i]);
    // Full scale is 32768, so a steady amplitude of 3277 gives about -20 dB.
    const double mean = count ? energy / double(count) / (32768.0 * 32768.0) : 0.0;
    return mean > 1e-12 ? 10.0 * std::log10(mean) : kSilentDb;
}

// The quietest level of the stretch, kept as the frames that could still become it: each later
// and louder than the one before, so the first is the quietest.
void SpeechDetector::hear(double level) {
    const bool silent = level < kDigitalSilenceDb;
    if (silent && heardSound_) return;
    heardSound_ = heardSound_ || !silent;
    while (!quietest_.empty() && quietest_.back().level >= level) quietest_.pop_back();
    quietest_.push_back({heardFrames_, level});
    ++heardFrames_;
    // The count grows by one a call, so at most one level expires, never the one just added.
    if (heardFrames_ - quietest_.front().frame > settings_.backgroundFrames) quietest_.pop_front();
}

void SpeechDetector::feed(const int16_t* samples, size_t count, UtteranceSink& sink) {
    while (count > 0) {
        // With 512 samples, three frames are read in place and 32 wait; the next call tops them up
        // with 128 first, keeping the order.
        if (partial_.empty() && count >= size_t(kFrame)) {
            frame(samples, sink);
            samples += kFrame;
            count -= kFrame;
            continue;
        }
        const size_t take = std::min(count, size_t(kFrame) - partial_.size());
        partial_.insert(partial_.end(), samples, samples + take);
        samples += take;
        count -= take;
        if (partial_.size() == size_t(kFrame)) {
            frame(partial_.data(), sink);
            partial_.clear();
        }
    }
}

void SpeechDetector::finish(UtteranceSink& sink) {
    if (inUtterance_) {
        if (!partial_.empty()) sink.audio(partial_.data(), partial_.size());
        endUtterance(sink);
    }
    partial_.clear();
    before_.clear();
    loudRun_ = 0;
}

void SpeechDetector::frame(const int16_t* samples, UtteranceSink& sink) {
    const double level = levelDb(samples, kFrame);
    hear(level);
    const bool loud =
        level >= settings_.quietestDb && level >= backgroundDb() + settings_.aboveBackgroundDb;
    if (inUtterance_) {
        sink.audio(samples, kFrame);
        ++frames_;
        quietRun_ = loud ? 0 : quietRun_ + 1;
        if (loud) loudSamples_ += kFrame;
        if (quietRun_ >= settings_.quietFramesToEnd || frames_ >= settings_.longestFrames)
            endUtterance(sink);
        return;
    }
    before_.emplace_back(samples, samples + kFrame);
    // The queue includes the loud run itself: 30 + 3 frames by default.
    if (int(before_.size()) > settings_.framesBefore + settings_.framesToBegin) before_.pop_front();
    loudRun_ = loud ? loudRun_ + 1 : 0;
    if (loudRun_ < settings_.framesToBegin) return;
    inUtterance_ = true;
    quietRun_ = 0;
    frames_ = int(before_.size());
    loudSamples_ = size_t(loudRun_) * kFrame;
    sink.begin();
    for (const std::vector<int16_t>& f : before_) sink.audio(f.data(), f.size());
    before_.clear();
}

void SpeechDetector::endUtterance(UtteranceSink& sink) {
    inUtterance_ = false;
    // The run stood still during the utterance; left as it was, a single loud frame next would
    // begin another.
    loudRun_ = 0;
    sink.end(loudSamples_);
}

}  // namespace platform
