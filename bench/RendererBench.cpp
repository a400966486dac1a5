// Fill rate of the software renderer, one fill kind at a time, over a screen tiled with 32x32
// quads, on one thread and on all cores, beside the memset bandwidth of a buffer of the same size
// and the streaming-write limit of a buffer larger than the caches. After the usual report a
// table gives each kind in megapixels per second and as a share of memset at its size: how near
// it runs to the memory limit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BusyProcesses.h"
#include "engine/Cdd.h"
#include "engine/SoftRenderer.h"
#include "platform/File.h"

namespace {

constexpr int kTile = 32;

// The folder of the bench's images, removed when the bench ends.
const std::string& imageFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// A 256x256 bank image with a pattern; one texel in four of the keyed variant is transparent.
std::string writeTexture(bool withHoles) {
    std::string path = imageFolder() + (withHoles ? "/holes.tga" : "/pattern.tga");
    platform::File file;
    if (!file.open(path, platform::File::Mode::createWrite)) std::abort();
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 24, 0};
    file.write(header, sizeof header);
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            bool hole = withHoles && ((row >> 3) + (column >> 3)) % 4 == 0;
            uint8_t bgr[3] = {uint8_t(hole ? 0 : column | 0x10), uint8_t(hole ? 0 : row | 0x10),
                              uint8_t(hole ? 0 : (row ^ column) | 0x10)};
            file.write(bgr, 3);
        }
    }
    file.close();
    return path;
}

CrenderVertex corner(int x, int y, float u, float v, float w, uint8_t light) {
    CrenderVertex r{};
    r.setScreen(x, y);
    r.u = u;
    r.v = v;
    r.reciprocalDepth = w;
    r.z = 1.0f / w;
    r.colour = Ccolour{light, light, light, 0xC0};
    r.fogAlpha = -1;
    return r;
}

// Arguments: width, height, threads (0: all cores), busy processes beside the bench.
void fill(benchmark::State& state, uint32_t flags) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const BusyProcesses busy(state.range(3));
    Cdd device;
    device.SetFormat(width, height);
    CsoftRenderer renderer(int(state.range(2)));
    // The span fillers are the widest the processor runs; TARVEL_SPAN_FILLERS=sse2 or avx2 times
    // a narrower set.
    renderer.init(width, height, device.pitch());
    renderer.setDevice(&device);
    renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
    static const std::string pattern = writeTexture(false), holes = writeTexture(true);
    renderer.loadTexture(0, (flags & kFaceTransparent) ? holes : pattern);

    // About a texel a pixel; depth and light vary across the screen, so every interpolant
    // changes.
    std::vector<CrenderVertex> grid;
    const int columns = width / kTile + 1, rows = height / kTile + 1;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            float w = 1.0f / (1.0f + float(i + j) / float(columns + rows));
            grid.push_back(corner(i * kTile, j * kTile, float(i * kTile), float(j * kTile), w,
                                  uint8_t(40 + (i * 7 + j * 13) % 200)));
        }
    }
    auto at = [&](int i, int j) -> const CrenderVertex& { return grid[j * columns + i]; };
    const Ccolour face = makeColour(0xC0, 0x90, 0x60);
    auto frame = [&] {
        renderer.beginFrame(1);
        for (int j = 0; j + 1 < rows; ++j)
            for (int i = 0; i + 1 < columns; ++i)
                renderer.drawQuad(flags, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), 0,
                                  face);
        renderer.endFrame();
        benchmark::ClobberMemory();
    };
    frame();  // the memory's first touch is not the renderer's speed
    for (auto _ : state) frame();
    state.counters["Mpixel/s"] = benchmark::Counter(double(width) * height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// Writes a buffer of that many pixels over and over.
void memsetLoop(benchmark::State& state, size_t pixels) {
    std::vector<uint16_t> buffer(pixels, 1);
    int value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), ++value & 0xFF, pixels * 2);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The memory limit: clearing a buffer of the same size.
void memsetBandwidth(benchmark::State& state) {
    memsetLoop(state, size_t(state.range(0)) * size_t(state.range(1)));
}

// The memory's own limit: writing a buffer far larger than the caches (256 MiB).
void streamingWrite(benchmark::State& state) {
    memsetLoop(state, size_t(128) << 20);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
}

// One thread is timed by its processor time, so that other work on the machine counts less; all
// cores by the clock, as nothing else could tell the time the frame took.
void oneThread(benchmark::internal::Benchmark* b) {
    b->Args({640, 480, 1, 0})->Args({1920, 1080, 1, 0})->Unit(benchmark::kMicrosecond);
}

// One thread beside four busy processes, by the clock: what all cores beside them are held to.
void oneThreadBusy(benchmark::internal::Benchmark* b) {
    b->Args({640, 480, 1, 4})->Args({1920, 1080, 1, 4});
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// All cores on a quiet machine, then beside four busy processes: there the frame must still be
// no slower than on one thread beside them.
void allCores(benchmark::internal::Benchmark* b) {
    b->Args({640, 480, 0, 0})->Args({1920, 1080, 0, 0});
    b->Args({640, 480, 0, 4})->Args({1920, 1080, 0, 4});
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

}  // namespace

BENCHMARK(memsetBandwidth)->Apply(sizes);
BENCHMARK(streamingWrite)->Unit(benchmark::kMillisecond);
// Every fill kind on one thread and on all cores.
#define TARVEL_FILL_KIND(kind, flags)                           \
    BENCHMARK_CAPTURE(fill, kind, flags)->Apply(oneThread);     \
    BENCHMARK_CAPTURE(fill, kind, flags)->Apply(oneThreadBusy); \
    BENCHMARK_CAPTURE(fill, kind, flags)->Apply(allCores)

TARVEL_FILL_KIND(flat, 0u);
TARVEL_FILL_KIND(gouraud, uint32_t(kFaceGouraud));
TARVEL_FILL_KIND(texturedAffineLit, uint32_t(kFaceTextured | kFaceGouraud));
TARVEL_FILL_KIND(texturedPerspective, uint32_t(kFaceTextured));
TARVEL_FILL_KIND(litPerspectiveKeyed, uint32_t(kFaceTextured | kFaceGouraud | kFaceTransparent));
TARVEL_FILL_KIND(colourKeyed, uint32_t(kFaceTextured | kFaceTransparent));
TARVEL_FILL_KIND(translucentTextured, uint32_t(kFaceTextured | kFaceTranslucent));
TARVEL_FILL_KIND(translucentLit, uint32_t(kFaceTextured | kFaceGouraud | kFaceTranslucent));
TARVEL_FILL_KIND(translucentFlat, uint32_t(kFaceTranslucent));
TARVEL_FILL_KIND(translucentGouraud, uint32_t(kFaceGouraud | kFaceTranslucent));

namespace {

// Keeps the megapixel rate of every run beside the usual console output.
class RateCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("Mpixel/s");
            if (run.error_occurred || rate == run.counters.end()) continue;
            rates.push_back({run.benchmark_name(), rate->second.value});
        }
    }
    std::vector<std::pair<std::string, double>> rates;
};

// "fill/flat/640/480/1/0/real_time" -> {"640x480", "flat, 1 thread"};
// "memsetBandwidth/640/480" -> {"640x480", "memset"}.
std::pair<std::string, std::string> sizeAndKind(const std::string& name) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t cut; (cut = name.find('/', from)) != std::string::npos; from = cut + 1)
        parts.push_back(name.substr(from, cut - from));
    parts.push_back(name.substr(from));
    if (parts.back() == "real_time") parts.pop_back();
    if (parts[0] == "streamingWrite") return {"256 MiB", "streaming write"};
    if (parts[0] == "memsetBandwidth" && parts.size() == 3)
        return {parts[1] + "x" + parts[2], "memset"};
    if (parts.size() != 6) return {"", name};
    const std::string threads = parts[4] == "1" ? ", 1 thread" : ", all cores";
    const std::string busy = parts[5] == "0" ? "" : ", " + parts[5] + " busy";
    return {parts[2] + "x" + parts[3], parts[1] + threads + busy};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::map<std::string, double> memset;
    for (const auto& [name, rate] : reporter.rates) {
        auto [size, kind] = sizeAndKind(name);
        if (kind == "memset") memset[size] = rate;
    }
    std::filesystem::remove_all(imageFolder());
    std::printf("\n%-10s %-34s %12s %12s\n", "size", "kind", "Mpixel/s", "% of memset");
    for (const auto& [name, rate] : reporter.rates) {
        auto [size, kind] = sizeAndKind(name);
        auto limit = memset.find(size);
        if (limit != memset.end() && limit->second > 0)
            std::printf("%-10s %-34s %12.0f %11.1f%%\n", size.c_str(), kind.c_str(), rate,
                        100.0 * rate / limit->second);
        else
            std::printf("%-10s %-34s %12.0f %12s\n", size.c_str(), kind.c_str(), rate, "-");
    }
    return 0;
}
