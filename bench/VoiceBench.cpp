// The voice commands' recogniser on spoken recordings (espeak-ng, made at the start):
// - decoding ten command phrases with the command grammar, as a real-time factor (the time taken
//   over the length of the audio; below 1 keeps up with speech);
// - the time from the end of a spoken phrase to its command, with the recording delivered as
//   fast as it would be spoken (speech detection waits for a moment of silence first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "platform/WavFile.h"
#include "platform/speech/SphinxSpeech.h"
#include "tests/support/PostBox.h"
#include "tests/support/SpokenAudio.h"
#include "voice/VoiceCommand.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kGrammar = TARVEL_SOURCE_DIR "/vorn/tarvel/speech/tarvel.fsg";
constexpr int kRate = 16000;

// Records when each command runs.
struct TimedTarget : CvoiceCommandTarget {
    void runCommand(int id) override {
        commands.push_back(id);
        ran = Clock::now();
    }
    std::vector<int> commands;
    Clock::time_point ran;
};

// Hears a recording through the voice commands, as the main window would route the engine's
// notifications; the commands run. started: when the microphone went on (the decoder is ready).
std::vector<int> hear(const std::string& wav, bool paced, TimedTarget& target,
                      Clock::time_point& started) {
    testing_support::PostBox box;
    platform::SphinxSpeechSettings settings;
    settings.inputFile = wav;
    settings.paced = paced;
    settings.post = [&box](uintptr_t w, int32_t c, SmHandle h) { box.post(w, c, h); };
    platform::SphinxSpeechEngine engine(settings);
    setSpeechEngine(&engine);
    {
        CvoiceCommand voice;
        voice.setTarget(&target);
        voice.start(1, kGrammar.c_str());
        started = Clock::now();
        testing_support::PostBox::Post post;
        while (voice.listening && box.next(post))
            voice.onCommand(post.command, intptr_t(post.handle));
    }
    setSpeechEngine(nullptr);
    return target.commands;
}

// The recording of the phrases one after the other, made once.
std::string record(const std::vector<std::string>& phrases, const std::string& name) {
    std::vector<std::string> parts;
    for (const std::string& phrase : phrases) {
        parts.push_back(std::to_string(parts.size()) + ".wav");
        if (!testing_support::speak(phrase, parts.back())) return {};
    }
    const std::string path = name;
    return testing_support::joinRecordings(parts, path) ? path : std::string();
}

void BM_DecodeTenPhrases(benchmark::State& state) {
    BenchFolder folder;
    const std::string wav =
        record({"open a room", "save everything", "tile horizontally", "tile vertically",
                "model window", "texture window", "preview window", "property sheet",
                "cascade the windows", "save the room as"},
               "ten.wav");
    if (wav.empty()) return state.SkipWithError("espeak-ng or sox is missing");
    const double seconds = double(platform::readWavSamples(wav).size()) / kRate;
    double decoding = 0;
    for (auto _ : state) {
        TimedTarget target;
        Clock::time_point started;
        const size_t heard = hear(wav, false, target, started).size();
        decoding += std::chrono::duration<double>(Clock::now() - started).count();
        if (heard != 10) return state.SkipWithError("not every phrase was recognised");
    }
    state.counters["real_time_factor"] = decoding / state.iterations() / seconds;
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_DecodeTenPhrases)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UtteranceEndToCommand(benchmark::State& state) {
    BenchFolder folder;
    const std::string wav = record({"tile vertically"}, "one.wav");
    if (wav.empty()) return state.SkipWithError("espeak-ng or sox is missing");
    // Where the speech ends in the recording: its last sample above the noise.
    const std::vector<int16_t> samples = platform::readWavSamples(wav);
    size_t end = samples.size();
    while (end > 0 && std::abs(int(samples[end - 1])) < 300) --end;
    const auto speechEnds = std::chrono::duration<double>(double(end) / kRate);
    double latency = 0;
    for (auto _ : state) {
        TimedTarget target;
        Clock::time_point started;
        if (hear(wav, true, target, started).size() != 1)
            return state.SkipWithError("the phrase was not recognised");
        latency += std::chrono::duration<double>(target.ran - started - speechEnds).count();
    }
    state.counters["latency_ms"] = 1000 * latency / state.iterations();
}
BENCHMARK(BM_UtteranceEndToCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
