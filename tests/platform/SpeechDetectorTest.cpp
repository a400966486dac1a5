// The speech detector: where utterances begin and end in a stream, over silence, dither and
// steady noise, whatever the blocks the stream arrives in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/speech/SpeechDetector.h"

using platform::SpeechDetector;

namespace {

constexpr int kRate = SpeechDetector::kRate;

// Keeps what it is handed, utterance by utterance.
struct Utterances : platform::UtteranceSink {
    struct One {
        std::vector<int16_t> audio;
        size_t loud = 0;
        bool ended = false;
    };
    void begin() override { heard.emplace_back(); }
    void audio(const int16_t* samples, size_t count) override {
        ASSERT_FALSE(heard.empty());
        heard.back().audio.insert(heard.back().audio.end(), samples, samples + count);
    }
    void end(size_t loud) override {
        heard.back().loud = loud;
        heard.back().ended = true;
    }
    std::vector<One> heard;
};

// A stream built piece by piece. Speech is a tone at a quarter of full scale; its samples are the
// only ones above 1000, so that an utterance's share of them can be counted.
struct Stream {
    std::vector<int16_t> samples;
    uint32_t seed = 12345;

    size_t at(double seconds) const { return size_t(seconds * kRate); }
    Stream& zeros(double seconds) {
        samples.insert(samples.end(), at(seconds), 0);
        return *this;
    }
    // The -1, 0, +1 that a converted recording carries in its silence.
    Stream& dither(double seconds) {
        for (size_t i = 0; i < at(seconds); ++i) {
            seed = seed * 1103515245u + 12345u;
            samples.push_back(int16_t(int((seed >> 16) % 3) - 1));
        }
        return *this;
    }
    Stream& tone(double seconds, double amplitude) {
        for (size_t i = 0; i < at(seconds); ++i)
            samples.push_back(int16_t(amplitude * std::sin(double(samples.size()) * 0.3)));
        return *this;
    }
    Stream& speech(double seconds) { return tone(seconds, 8000); }
    // A steady hum under everything from `from` on.
    Stream& hum(size_t from, double amplitude) {
        for (size_t i = from; i < samples.size(); ++i)
            samples[i] = int16_t(samples[i] + amplitude * std::sin(double(i) * 0.05));
        return *this;
    }
};

size_t speechSamples(const std::vector<int16_t>& audio) {
    size_t n = 0;
    for (int16_t s : audio) n += std::abs(int(s)) > 1000;
    return n;
}

std::vector<Utterances::One> detect(const std::vector<int16_t>& samples, size_t block) {
    SpeechDetector detector;
    Utterances sink;
    for (size_t i = 0; i < samples.size(); i += block)
        detector.feed(samples.data() + i, std::min(block, samples.size() - i), sink);
    detector.finish(sink);
    return sink.heard;
}

}  // namespace

TEST(SpeechDetector, UtterancesBeginAndEndWhereTheSpeechIs) {
    const struct {
        const char* what;
        Stream stream;
        std::vector<double> speech;  // seconds of speech in each utterance expected
    } cases[] = {
        {"half a second of dither first", Stream().dither(0.5).speech(1.2).dither(0.6), {1.2}},
        {"three seconds of dither first", Stream().dither(3).speech(1.2).dither(0.6), {1.2}},
        {"digital silence first", Stream().zeros(1).speech(1.2).zeros(0.6), {1.2}},
        {"a tenth of a second of dither first", Stream().dither(0.1).speech(1).zeros(1), {1}},
        {"a pause between words",
         Stream().dither(1).speech(0.5).dither(0.3).speech(0.5).dither(1),
         {1.0}},
        {"two phrases",
         Stream().dither(1).speech(0.5).dither(0.8).speech(0.7).dither(1),
         {0.5, 0.7}},
        {"the stream ends within speech", Stream().dither(1).speech(0.8), {0.8}},
        {"a click", Stream().dither(1).speech(0.02).dither(1), {}},
        {"dither only", Stream().dither(6), {}},
        {"quiet noise only", Stream().zeros(1).tone(3, 40).zeros(1), {}},
        {"over a steady hum", Stream().dither(1).speech(1).dither(1).hum(0, 300), {1}},
    };
    for (const auto& c : cases) {
        for (size_t block : {size_t(SpeechDetector::kFrame), size_t(77), size_t(4096)}) {
            SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
            const std::vector<Utterances::One> heard = detect(c.stream.samples, block);
            ASSERT_EQ(heard.size(), c.speech.size());
            size_t heardSpeech = 0;
            for (size_t i = 0; i < heard.size(); ++i) {
                EXPECT_TRUE(heard[i].ended);
                heardSpeech += speechSamples(heard[i].audio);
                // Some of the background before the speech too, for a soft first syllable.
                const size_t speech = size_t(c.speech[i] * kRate);
                EXPECT_GT(heard[i].audio.size(), speech);
                EXPECT_NEAR(double(heard[i].loud), double(speech), SpeechDetector::kFrame * 2.0);
            }
            // No speech is lost.
            if (!heard.empty()) {
                EXPECT_EQ(heardSpeech, speechSamples(c.stream.samples));
            }
        }
    }
}

TEST(SpeechDetector, AnUtteranceThatNeverPausesEndsAtTheLongest) {
    const std::vector<Utterances::One> heard = detect(Stream().dither(1).speech(25).samples, 512);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0].audio.size(),
              size_t(SpeechDetector::Settings{}.longestFrames) * SpeechDetector::kFrame);
}

TEST(SpeechDetector, Levels) {
    const std::vector<int16_t> silence(160, 0), full(160, 32767), tenth(160, 3277);
    EXPECT_EQ(SpeechDetector::levelDb(silence.data(), silence.size()), -120.0);
    EXPECT_NEAR(SpeechDetector::levelDb(full.data(), full.size()), 0.0, 0.01);
    EXPECT_NEAR(SpeechDetector::levelDb(tenth.data(), tenth.size()), -20.0, 0.01);
}
