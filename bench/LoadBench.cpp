// Loading grows linearly with the file: the time per record printed beside each run must stay
// near flat as the lists and rooms grow, whatever the names they hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/BenchFolder.h"
#include "character/Model.h"
#include "character/ModelFile.h"
#include "scene/Scene.h"

namespace {

void timePerRecord(benchmark::State& state, int64_t records) {
    state.counters["per_record"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

// A model list of that many models without nodes (70 bytes a record).
void loadModelList(benchmark::State& state) {
    BenchFolder folder;
    const auto count = int32_t(state.range(0));
    for (int32_t i = 0; i < count; ++i) createModel("model" + std::to_string(i));
    if (!saveModels("bench.mdl")) state.SkipWithError("the list was not saved");
    for (auto _ : state)
        if (readModelFile("bench.mdl") != ListFileRead::read)
            state.SkipWithError("the list was not loaded");
    if (g_models.count() != count) state.SkipWithError("the list lost models");
    clearModels();
    timePerRecord(state, count);
}
BENCHMARK(loadModelList)->Arg(15000)->Arg(60000)->Arg(240000)->Unit(benchmark::kMillisecond);

// A room of lights, each placed once, loaded with its character lists missing.
void loadRoom(benchmark::State& state) {
    BenchFolder folder;
    const int64_t count = state.range(0);
    const bool sameLetters = state.range(1) != 0;
    {
        Cscene scene;
        // Ordinary names, or names made of the same letters in another order, as generated
        // names are: all of those have one byte sum.
        std::string name = "aabbccddeeffgghh";
        for (int64_t i = 0; i < count; ++i) {
            if (sameLetters)
                std::next_permutation(name.begin(), name.end());
            else
                name = "object" + std::to_string(i);
            CsceneObject* light = scene.newObject(CsceneObject::LIGHT);
            scene.nameObject(light, name);
            scene.newInstance(light, float(i % 64) * 512, 256, float(i / 64) * 512, Cvector3());
        }
        if (!scene.saveObjects("bench.") || !scene.saveInstances("bench."))
            state.SkipWithError("the room was not saved");
    }
    Cscene scene;
    for (auto _ : state)
        if (!scene.loadRoom("bench.")) state.SkipWithError("the room was not loaded");
    if (scene.countInstancesOf(scene.objects) != 1) state.SkipWithError("an instance was lost");
    timePerRecord(state, count);
}
BENCHMARK(loadRoom)
    ->ArgsProduct({{5000, 40000}, {0, 1}})
    ->ArgNames({"objects", "same_letters"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
