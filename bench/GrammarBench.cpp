// Reading a command grammar of many phrases, and listing its words, as voice start-up does: the
// time per phrase must stay the same from a thousand phrases to a hundred thousand.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Speech.h"
#include "platform/SpeechGrammar.h"

namespace {

// Phrases of two or three words over a vocabulary that grows with them, every phrase distinct,
// one in four untagged.
std::string grammarText(int phrases) {
    std::string text = "#JSGF V1.0;\ngrammar bench;\npublic <command> =";
    for (int i = 0; i < phrases; ++i) {
        text += i ? " | " : " ";
        text += "go" + std::to_string(i % 1000) + " to" + std::to_string(i / 1000);
        if (i % 3 == 0) text += " now";
        if (i % 4) text += " {" + std::to_string(i % 100000) + "}";
    }
    return text + ";\n";
}

void readGrammar(benchmark::State& state) {
    const int phrases = int(state.range(0));
    const std::string text = grammarText(phrases);
    for (auto _ : state) {
        platform::SpeechGrammar grammar;
        if (platform::parseSpeechGrammar(text, grammar, nullptr) != SM_RC_OK) {
            state.SkipWithError("the grammar was refused");
            break;
        }
        benchmark::DoNotOptimize(grammar.words());
    }
    state.counters["per phrase"] =
        benchmark::Counter(double(phrases), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(readGrammar)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
