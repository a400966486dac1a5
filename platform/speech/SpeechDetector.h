#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

// What the speech detector hands on: an utterance's audio, from a little before its first loud
// frame to the end of the silence that closed it.
class UtteranceSink {
public:
    virtual ~UtteranceSink() = default;
    virtual void begin() = 0;
    virtual void audio(const int16_t* samples, size_t count) = 0;
    // loudSamples: how much of it was louder than the background (what a command needs).
    virtual void end(size_t loudSamples) = 0;
};

// Cuts a stream of 16 kHz samples into utterances by their loudness over the background, frame by
// frame (10 ms). The background is the quietest frame of the last second and a half, within
// utterances too: speech dips between its syllables, so it stays above that, while a noise or hum
// that starts and stays becomes the background within that time, and one that falls at once.
// Digital silence (a muted microphone, a dropout) says nothing about the room and is passed over,
// unless nothing else has been heard yet. A frame is loud when it stands out from the background
// and is not near digital silence, so dither, hum and the first moment of listening never start an
// utterance; a few loud frames in a row do. The frames heard just before are handed on too, so
// that a soft first syllable is not cut, and an utterance ends after half a second without a loud
// frame, so that the pauses between words stay inside it. Nothing of the stream is lost: every
// sample is either background or part of an utterance.
class SpeechDetector {
public:
    static constexpr int kRate = 16000;
    static constexpr int kFrame = kRate / 100;

    struct Settings {
        double aboveBackgroundDb = 12.0;
        double quietestDb = -55.0;  // full scale = 0 dB
        int framesToBegin = 3;
        int framesBefore = 30;
        int quietFramesToEnd = 50;
        int longestFrames = 1000;    // an utterance that never pauses ends here
        int backgroundFrames = 150;  // the stretch whose quietest frame is the background
    };

    SpeechDetector() : SpeechDetector(Settings{}) {}
    explicit SpeechDetector(Settings settings) : settings_(settings) {}

    void feed(const int16_t* samples, size_t count, UtteranceSink& sink);
    // The stream ended: an utterance under way ends with what was heard.
    void finish(UtteranceSink& sink);
    bool inUtterance() const { return inUtterance_; }
    // The level taken for the background, in dB of full scale.
    double backgroundDb() const { return quietest_.empty() ? kSilentDb : quietest_.front().level; }

    // The level of a frame in dB of full scale (-120 for digital silence).
    static double levelDb(const int16_t* frame, size_t count);

private:
    static constexpr double kSilentDb = -120.0;
    // Below this a frame is digital silence: no microphone hisses that little.
    static constexpr double kDigitalSilenceDb = -105.0;

    struct Heard {
        int64_t frame;
        double level;
    };

    void frame(const int16_t* samples, UtteranceSink& sink);
    void hear(double level);
    void endUtterance(UtteranceSink& sink);

    Settings settings_;
    std::vector<int16_t> partial_;             // samples short of a frame
    std::deque<std::vector<int16_t>> before_;  // recent background frames
    std::deque<Heard> quietest_;               // levels rising from the background, oldest first
    int64_t heardFrames_ = 0;                  // frames that joined the background's stretch
    bool heardSound_ = false;                  // anything but digital silence
    bool inUtterance_ = false;
    int loudRun_ = 0;
    int quietRun_ = 0;
    int frames_ = 0;
    size_t loudSamples_ = 0;
};

}  // namespace platform
