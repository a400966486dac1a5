#include <benchmark/benchmark.h>

#include <memory>

#include "scene/BlockCell.h"
#include "scene/Scene.h"

// Setting walls over a square range of cells, as the room mode's drag does. The time per cell
// must stay flat as the range grows: each cell's work is bounded by its neighbourhood, whatever
// the room already holds.
static void BM_SetWallsOverRange(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Cscene>();
        state.ResumeTiming();
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                scene->addBlock(float((x - side / 2) * kCellSize), 0,
                                float((z - side / 2) * kCellSize), CblockCell::WALL);
        benchmark::DoNotOptimize(scene->instances);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["per_cell"] =
        benchmark::Counter(double(side) * side, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetWallsOverRange)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
