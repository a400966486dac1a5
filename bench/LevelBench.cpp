#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "foundation/Random.h"
#include "scene/Scene.h"

// The random level command from the editor's start-up state: the whole command, its two phases
// apart, and its block phase beside a plain range fill of as many walls and floors.

namespace {

// The first level after start-up.
const ClevelMap& firstLevel() {
    static const ClevelMap level = [] {
        ClevelMap map;
        randomReset();
        map.generate(50, 5);
        randomReset();
        return map;
    }();
    return level;
}

struct BlockCount : ClevelBlockSink {
    int walls = 0, floors = 0;
    void addBlock(float, float, float, int32_t bits) override {
        (bits & CblockCell::WALL ? walls : floors) += 1;
    }
};

struct SceneSink : ClevelBlockSink {
    explicit SceneSink(Cscene& s) : scene(s) {}
    void addBlock(float x, float y, float z, int32_t bits) override {
        scene.addBlock(x, y, z, bits);
    }
    Cscene& scene;
};

void perAddBlock(benchmark::State& state, int calls) {
    state.counters["per_addBlock"] = benchmark::Counter(
        calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Cscene::generateLevel as the menu runs it, on an empty scene; the name hash's chains as the
// generation leaves them.
static void BM_GenerateLevel(benchmark::State& state) {
    std::unique_ptr<Cscene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene = std::make_unique<Cscene>();
        randomReset();
        state.ResumeTiming();
        scene->generateLevel();
        benchmark::DoNotOptimize(scene->instances);
    }
    size_t longest = 0, entries = 0, used = 0;
    for (size_t b = 0; b < scene->nameHash().chainCount(); ++b) {
        const size_t n = scene->nameHash().chainLength(b);
        longest = std::max(longest, n);
        entries += n;
        used += n > 0;
    }
    state.counters["hash_entries"] = double(entries);
    state.counters["hash_longest_chain"] = double(longest);
    state.counters["hash_mean_chain"] = used ? double(entries) / double(used) : 0.0;
    randomReset();
}
BENCHMARK(BM_GenerateLevel)->Unit(benchmark::kMillisecond);

// The map phase: placement, outside marking and growth.
static void BM_LevelMapPhase(benchmark::State& state) {
    for (auto _ : state) {
        randomReset();
        ClevelMap map;
        map.generate(50, 5);
        benchmark::DoNotOptimize(map.roomCount);
    }
    randomReset();
}
BENCHMARK(BM_LevelMapPhase)->Unit(benchmark::kMicrosecond);

// The block phase of the first level into an empty grid.
static void BM_LevelBlockPhase(benchmark::State& state) {
    BlockCount count;
    firstLevel().buildBlocks(count);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Cscene>();
        state.ResumeTiming();
        SceneSink sink(*scene);
        firstLevel().buildBlocks(sink);
        benchmark::DoNotOptimize(scene->instances);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    perAddBlock(state, count.walls + count.floors);
    state.counters["walls"] = count.walls;
    state.counters["floors"] = count.floors;
}
BENCHMARK(BM_LevelBlockPhase)->Unit(benchmark::kMillisecond);

// As many floors, then walls, laid row after row over the level's 48-cell-wide area, as a range
// fill lays them: the same operations on a dense, regular neighbourhood.
static void BM_RangeFillOfAsManyBlocks(benchmark::State& state) {
    BlockCount count;
    firstLevel().buildBlocks(count);
    const int total = count.walls + count.floors;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Cscene>();
        state.ResumeTiming();
        for (int i = 0; i < total; ++i) {
            const float x = float((i / ClevelMap::kSide - 24) * kCellSize);
            const float z = float((i % ClevelMap::kSide - 24) * kCellSize);
            scene->addBlock(
                x, 0, z,
                i < count.floors ? CblockCell::FLOOR : CblockCell::WALL | CblockCell::FLOOR);
        }
        benchmark::DoNotOptimize(scene->instances);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    perAddBlock(state, total);
}
BENCHMARK(BM_RangeFillOfAsManyBlocks)->Unit(benchmark::kMillisecond);
