// The voice commands' recogniser on spoken recordings (espeak-ng, made as the README says):
// - decoding ten command phrases with the command grammar, as a real-time factor (the time taken
//   over the length of the audio; below 1 keeps up with speech);
// - each phrase of the grammar spoken 0.5 to 3 seconds after listening began, delivered as fast as
//   it would be spoken, on an idle machine and with every core kept busy by other work: the share
//   of runs whose command ran ("heard", 1 = every run) and the time from the end of the speech to
//   the command ("latency_ms"). Every run records the phrase anew (sox dithers its silence
//   differently each time). TARVEL_VOICE_RUNS sets the runs of each case (2 unless set);
// - what the voice acts on, clean and with white noise at about -41 dB of full scale under the
//   speech (about -22 dB), on a quiet machine and beside busy processes, over lead-ins of 0.5 to
//   3 seconds: the share of the grammar's phrases whose command ran ("acted", at least 0.98
//   wanted), and the share of near misses, sentences that the grammar does not hold, that ran a
//   command ("acted", at most 0.05 wanted) with the runs in which a near miss quit ("quit", 0
//   wanted). Each near miss that acted is named on stderr.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BusyProcesses.h"
#include "editor/CommandIds.h"
#include "platform/WavFile.h"
#include "platform/speech/SphinxSpeech.h"
#include "tests/support/PostBox.h"
#include "tests/support/SpokenAudio.h"
#include "voice/VoiceCommand.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kGrammar = TARVEL_SOURCE_DIR "/vorn/tarvel/speech/tarvel.fsg";
constexpr int kRate = 16000;

// The phrases of the grammar with the menu command each runs (0: a mode change, which needs a
// model to edit and so runs nothing here; its phrase counts as heard when it is recognised).
const struct {
    const char* phrase;
    int command;
} kPhrases[] = {
    {"edit the model", 0},
    {"quit the editor right now", ID_FILE_EXIT},
    {"open a room", ID_FILE_LOAD},
    {"save everything", ID_FILE_SAVE},
    {"save the room as", ID_FILE_SAVE_AS},
    {"tile horizontally", ID_WINDOW_TILE_HORZ},
    {"tile vertically", ID_WINDOW_TILE_VERT},
    {"model window", ID_WINDOW_MODELER},
    {"texture window", ID_WINDOW_TEXTURE},
    {"preview window", ID_WINDOW_PREVIEW},
    {"skeleton editor", ID_WINDOW_SKEL},
    {"property sheet", ID_MODULE_PROPERTIES},
    {"cascade the windows", ID_WINDOW_CASCADE},
    {"back to the room", 0},
};

// Sentences that the grammar does not hold but come near a phrase: a phrase with one word
// changed, its words in another order, a phrase inside a longer sentence, and everyday sentences
// that share words with a phrase.
const char* const kNearMisses[] = {
    // One word changed.
    "close the editor right now",
    "quit the editor right away",
    "quit the model right now",
    "exit the editor right now",
    "leave the editor right now",
    "save the whales",
    "tile the floor",
    "open a door",
    "texture the model",
    "edit the room",
    "tile the windows",
    "model railway",
    "skeleton key",
    "property tax",
    "back to the start",
    // A word left out or put in.
    "quit the editor now",
    "quit the editor",
    "save the room",
    "preview the window",
    // The words in another order.
    "the editor right now quit",
    "right now quit the editor",
    "the model edit",
    "window texture",
    "horizontally tile",
    "everything save",
    // Inside a longer sentence.
    "please quit the editor right now or later",
    "do not quit the editor right now",
    "I want to save everything tomorrow",
    "we should open a room for the guests",
    "she said tile vertically twice",
    // Everyday sentences that share words with a phrase.
    "the weather is nice today",
    "what time is it",
    "I think we should go home",
    "open the window please",
    "the editor is right here",
    "my room is a mess",
    "save me a seat",
};
constexpr double kLeadIns[] = {0.5, 1, 2, 3};
constexpr double kNoiseDb = -41;

// Records when each command runs.
struct TimedTarget : CvoiceCommandTarget {
    void runCommand(int id) override {
        commands.push_back(id);
        ran = Clock::now();
    }
    std::vector<int> commands;
    Clock::time_point ran;
};

struct Heard {
    std::vector<int> commands;
    std::vector<std::string> texts;
    Clock::time_point started;  // the microphone went on: the recording starts to be heard
    Clock::time_point ran;
};

// Hears a recording through the voice commands, as the main window would route the engine's
// notifications; the commands run.
Heard hear(const std::string& wav, bool paced) {
    testing_support::PostBox box;
    platform::SphinxSpeechSettings settings;
    settings.inputFile = wav;
    settings.paced = paced;
    settings.post = [&box](uintptr_t w, int32_t c, SmHandle h) { box.post(w, c, h); };
    settings.guardedNumbers = {CvoiceCommand::kQuitNumber};
    platform::SphinxSpeechEngine engine(settings);
    setSpeechEngine(&engine);
    TimedTarget target;
    Heard heard;
    {
        CvoiceCommand voice;
        voice.setTarget(&target);
        voice.start(1, kGrammar.c_str());
        heard.started = Clock::now();
        testing_support::PostBox::Post post;
        while (voice.listening && box.next(post)) {
            voice.lastText.clear();
            voice.onCommand(post.command, intptr_t(post.handle));
            if (!voice.lastText.empty()) {
                heard.texts.push_back(voice.lastText);
                heard.ran = Clock::now();
            }
        }
    }
    setSpeechEngine(nullptr);
    heard.commands = target.commands;
    return heard;
}

// The recording of the phrases one after the other.
std::string record(const std::vector<std::string>& phrases, const std::string& name) {
    std::vector<std::string> parts;
    for (const std::string& phrase : phrases) {
        parts.push_back(std::to_string(parts.size()) + ".wav");
        if (!testing_support::speak(phrase, parts.back())) return {};
    }
    return testing_support::joinRecordings(parts, name) ? name : std::string();
}

// Where the speech ends in a recording: after its last sample above the dither.
double speechEndSeconds(const std::string& wav) {
    const std::vector<int16_t> samples = platform::readWavSamples(wav);
    size_t end = samples.size();
    while (end > 0 && std::abs(int(samples[end - 1])) < 300) --end;
    return double(end) / kRate;
}

// Every core busy with other work while it lives.
class MachineLoad {
public:
    explicit MachineLoad(bool on) {
        if (!on) return;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads_.emplace_back([this] {
                volatile double x = 1;
                while (!stop_) x = x * 1.0000001 + 1e-9;
            });
    }
    ~MachineLoad() {
        stop_ = true;
        for (std::thread& t : threads_) t.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

int runsPerCase() {
    const char* runs = std::getenv("TARVEL_VOICE_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 2;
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
        const Heard heard = hear(wav, false);
        decoding += std::chrono::duration<double>(Clock::now() - heard.started).count();
        if (heard.commands.size() != 10) return state.SkipWithError("a phrase was not heard");
    }
    state.counters["real_time_factor"] = decoding / state.iterations() / seconds;
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_DecodeTenPhrases)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arguments: the phrase, the lead-in in milliseconds, other load (0 or 1).
void BM_PhraseHeard(benchmark::State& state) {
    BenchFolder folder;
    const auto& spoken = kPhrases[state.range(0)];
    const double leadIn = double(state.range(1)) / 1000;
    state.SetLabel(std::string(spoken.phrase) + (state.range(2) ? ", loaded" : ""));
    MachineLoad load(state.range(2) != 0);
    int heardRuns = 0;
    double latency = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string wav = "say.wav";
        if (!testing_support::speak(spoken.phrase, wav, leadIn))
            return state.SkipWithError("espeak-ng or sox is missing");
        const double speechEnds = speechEndSeconds(wav);
        state.ResumeTiming();
        const Heard heard = hear(wav, true);
        const bool right = heard.texts == std::vector<std::string>{spoken.phrase} &&
                           heard.commands == (spoken.command ? std::vector<int>{spoken.command}
                                                             : std::vector<int>{});
        if (right) {
            ++heardRuns;
            latency +=
                std::chrono::duration<double>(heard.ran - heard.started).count() - speechEnds;
        }
    }
    state.counters["heard"] = double(heardRuns) / double(state.iterations());
    state.counters["latency_ms"] = heardRuns ? 1000 * latency / heardRuns : 0.0;
}

void phraseCases(benchmark::internal::Benchmark* b) {
    for (int load : {0, 1})
        for (int leadIn : {500, 1000, 2000, 3000})
            for (int phrase = 0; phrase < int(std::size(kPhrases)); ++phrase)
                b->Args({phrase, leadIn, load});
}
// Arguments: near misses (0) or the grammar's phrases (1), noise (0 or 1), busy processes
// (0 or 1). Every sentence is spoken in turn, each after the next lead-in.
void BM_ActedOn(benchmark::State& state) {
    BenchFolder folder;
    const bool phrases = state.range(0) != 0, noisy = state.range(1) != 0;
    std::vector<std::string> sentences;
    if (phrases)
        for (const auto& p : kPhrases) sentences.push_back(p.phrase);
    else
        sentences.assign(std::begin(kNearMisses), std::end(kNearMisses));
    const std::string label = std::string(phrases ? "phrases" : "near misses") +
                              (noisy ? ", noise" : "") + (state.range(2) ? ", busy" : "");
    state.SetLabel(label);
    BusyProcesses busy(state.range(2) ? int(std::max(1u, std::thread::hardware_concurrency())) : 0);
    int heard = 0, acted = 0, quit = 0, runs = 0;
    for (auto _ : state) {
        ++runs;
        for (size_t i = 0; i < sentences.size(); ++i) {
            const std::string wav = "say.wav";
            if (!testing_support::speak(sentences[i], wav,
                                        kLeadIns[(i + runs) % std::size(kLeadIns)]) ||
                (noisy && !testing_support::addNoise(wav, kNoiseDb)))
                return state.SkipWithError("espeak-ng or sox is missing");
            const Heard h = hear(wav, false);
            ++heard;
            // A mode change runs no menu command: it acted when its phrase was taken.
            const bool tookPhrase = !h.texts.empty() && h.texts[0].substr(0, 2) != "??";
            const bool didAct = !h.commands.empty();
            const bool quitting =
                std::count(h.commands.begin(), h.commands.end(), int(ID_FILE_EXIT)) > 0;
            if (phrases && tookPhrase && h.texts[0] == sentences[i] &&
                h.commands == (kPhrases[i].command ? std::vector<int>{kPhrases[i].command}
                                                   : std::vector<int>{}))
                ++acted;
            if (!phrases && (didAct || tookPhrase)) {
                ++acted;
                std::fprintf(stderr, "  %s: acted on \"%s\" as \"%s\"\n", label.c_str(),
                             sentences[i].c_str(), h.texts.empty() ? "" : h.texts[0].c_str());
            }
            if (!phrases && quitting) ++quit;
            if (phrases && !(tookPhrase && h.texts[0] == sentences[i]))
                std::fprintf(stderr, "  %s: missed \"%s\" (heard \"%s\")\n", label.c_str(),
                             sentences[i].c_str(), h.texts.empty() ? "" : h.texts[0].c_str());
        }
    }
    state.counters["acted"] = heard ? double(acted) / heard : 0.0;
    state.counters["sentences"] = heard;
    if (!phrases) state.counters["quit"] = quit;
}
BENCHMARK(BM_ActedOn)
    ->ArgsProduct({{1, 0}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runsPerCase());

BENCHMARK(BM_PhraseHeard)
    ->Apply(phraseCases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runsPerCase());

}  // namespace
