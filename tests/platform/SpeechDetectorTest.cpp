// The speech detector: where utterances begin and end in a stream, over silence, dither and
// steady noise, whatever the blocks the stream arrives in, and how it follows a noise that starts,
// stops, rises or falls.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Speech that never pauses: syllables a tenth of a second long, loud and soft by turns.
    Stream& babble(double seconds) {
        for (double t = 0; t < seconds; t += 0.2) tone(0.1, 8000).tone(0.1, 1500);
        return *this;
    }
    // White noise added over [from, to) seconds (to < 0: to the end), its level going from db to
    // toDb (RMS, dB of full scale) in a straight line. Uniform, so that up to -36 dB it stays
    // below the 1000 that marks speech.
    Stream& noise(double from, double to, double db, double toDb) {
        const size_t first = at(from), last = to < 0 ? samples.size() : at(to);
        for (size_t i = first; i < last; ++i) {
            const double level = db + (toDb - db) * double(i - first) / double(last - first);
            const double peak = 32768.0 * std::pow(10.0, level / 20) * std::sqrt(3.0);
            seed = seed * 1103515245u + 12345u;
            samples[i] = int16_t(samples[i] + peak * (double(seed >> 8) / double(1 << 23) - 1));
        }
        return *this;
    }
    Stream& noise(double from, double db) { return noise(from, -1, db, db); }
    // The microphone gives nothing but zeros over [from, to) seconds.
    Stream& mute(double from, double to) {
        std::fill(samples.begin() + at(from), samples.begin() + at(to), int16_t(0));
        return *this;
    }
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
        // Speech 19 dB over the noise, as soft as it gets.
        {"over steady white noise", Stream().zeros(2).tone(1, 3682).zeros(2).noise(0, -41), {1}},
        {"a dropout in steady noise",
         Stream().zeros(4).speech(1).zeros(1).noise(0, -50).mute(1.5, 1.51),
         {1}},
        {"a muted then unmuted microphone",
         Stream().zeros(9).speech(1).zeros(1).noise(0, -50).mute(2, 6),
         {1}},
        {"noise that rises mid-session",
         Stream().zeros(10).speech(1).zeros(1).noise(0, -60).noise(2, 7, -60, -40).noise(7, -40),
         {1}},
        {"noise that falls mid-session",
         Stream().zeros(3.5).tone(1, 1500).zeros(1).noise(0, 3, -36, -36).noise(3, -60),
         {1}},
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

// A noise that begins abruptly sounds like speech at first; it may be handed on until it has
// become the background, but not for longer, and never at the cost of speech.
TEST(SpeechDetector, NoiseThatStartsBecomesTheBackgroundWithinTwoSeconds) {
    // Speech takes its second and 0.8 s around it; a noise that starts, 2.5 s at most.
    const struct {
        const char* what;
        Stream stream;
        size_t mostUtterances;
        double mostSeconds;  // handed on in all
    } cases[] = {
        {"a silent frame then steady noise", Stream().zeros(60).noise(0.01, -50), 1, 2.5},
        {"noise that steps up mid-session",
         Stream().zeros(30).speech(1).zeros(2).noise(0, -60).noise(5, -40), 2, 4.3},
        {"a hum that starts after speech",
         Stream().dither(1).speech(1).dither(30).hum(size_t(2 * kRate), 300), 1, 4.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Utterances::One> heard = detect(c.stream.samples, 512);
        EXPECT_LE(heard.size(), c.mostUtterances);
        size_t handedOn = 0, heardSpeech = 0;
        for (const Utterances::One& one : heard) {
            handedOn += one.audio.size();
            heardSpeech += speechSamples(one.audio);
        }
        EXPECT_EQ(heardSpeech, speechSamples(c.stream.samples));
        EXPECT_LE(double(handedOn) / kRate, c.mostSeconds);
    }
}

TEST(SpeechDetector, TheBackgroundFollowsASteadyNoiseUpAndDown) {
    const Stream stream =
        Stream().zeros(12).noise(0, 3, -60, -60).noise(3, 8, -35, -35).noise(8, -60);
    SpeechDetector detector;
    Utterances sink;
    // Frames from each step until the background is within 3 dB of the new noise.
    int up = -1, down = -1;
    for (size_t i = 0; i + SpeechDetector::kFrame <= stream.samples.size();
         i += SpeechDetector::kFrame) {
        detector.feed(stream.samples.data() + i, SpeechDetector::kFrame, sink);
        const int frame = int(i / SpeechDetector::kFrame);
        if (up < 0 && frame >= 300 && std::abs(detector.backgroundDb() + 35) <= 3) up = frame - 300;
        if (down < 0 && frame >= 800 && std::abs(detector.backgroundDb() + 60) <= 3)
            down = frame - 800;
    }
    EXPECT_GE(up, 0);
    EXPECT_LE(up, 160);
    EXPECT_GE(down, 0);
    EXPECT_LE(down, 2);
}

TEST(SpeechDetector, AnUtteranceThatNeverPausesEndsAtTheLongest) {
    const std::vector<Utterances::One> heard = detect(Stream().dither(1).babble(25).samples, 512);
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
