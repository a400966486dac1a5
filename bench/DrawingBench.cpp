// One frame of a room seen from inside, end to end through the pipeline, the face queue and the
// software renderer; and loading 64 texture banks into the bank cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/ReferenceRoom.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "tests/support/AllocationCounter.h"

namespace {

void drawRoomFrame(benchmark::State& state) {
    WorkingFolder folder(TARVEL_SOURCE_DIR);
    const int width = int(state.range(0)), height = int(state.range(1));
    Cdd device;
    device.SetFormat(width, height);
    CsoftRenderer renderer(int(state.range(2)));
    RoomView view(device, renderer, width, height);
    view.drawFrame();  // loads the banks
    testing_support::startCountingAllocations();
    for (auto _ : state) view.drawFrame();
    const long allocations = testing_support::stopCountingAllocations();
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces queued"] = view.queued();
    state.counters["allocations/frame"] =
        double(allocations) / double(std::max<int64_t>(state.iterations(), 1));
}
// Arguments: width, height, threads (0: all cores). One thread is timed by its processor time,
// all cores by the clock.
BENCHMARK(drawRoomFrame)->Args({640, 480, 1})->Args({1920, 1080, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(drawRoomFrame)
    ->Args({640, 480, 0})
    ->Args({1920, 1080, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 64 banks (copies of the sample ones) loaded after a reset, with the software renderer's 32
// slots: the second half pushes the first out.
void load64Banks(benchmark::State& state) {
    const std::filesystem::path source =
        std::filesystem::path(TARVEL_SOURCE_DIR) / "data/bankdatabase/emberstroke";
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path root = pattern;
    const std::filesystem::path banks = root / "data/bankdatabase/emberstroke";
    std::filesystem::create_directories(banks);
    const char* samples[] = {"k0000_grey.tga",  "k0001_stone.tga",  "k0002_brick.tga",
                             "k0003_wood.tga",  "k0004_tiles.tga",  "k0005_grass.tga",
                             "k0006_metal.tga", "k0007_plaster.tga"};
    for (int bank = 0; bank < 64; ++bank) {
        char name[32];
        std::snprintf(name, sizeof name, "k%04d_bench.tga", bank);
        std::filesystem::copy_file(source / samples[bank % 8], banks / name);
    }
    {
        WorkingFolder folder(root);
        CsoftRenderer renderer;
        Cpipeline3d pipeline;
        pipeline.setRenderer(&renderer);
        for (auto _ : state) {
            pipeline.resetTextureCache();
            for (int bank = 0; bank < 64; ++bank)
                benchmark::DoNotOptimize(pipeline.bankCache().slotForBank(bank));
        }
        state.counters["banks/s"] =
            benchmark::Counter(64.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(load64Banks)->Unit(benchmark::kMillisecond);

}  // namespace
