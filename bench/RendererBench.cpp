// Fill rate of the software renderer, one fill kind at a time, over a screen tiled with 32x32
// quads, on one thread and on all cores, beside the memset bandwidth of a buffer of the same size
// and the streaming-write limit of a buffer larger than the caches. After the usual report a
// table gives each kind in megapixels per second and as a share of memset at its size: how near
// it runs to the memory limit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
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

// A screen of 32x32 quads drawn by one renderer of its own.
class FillScene {
public:
    FillScene(int width, int height, int threads, uint32_t flags)
        : renderer_(threads), flags_(flags) {
        device_.SetFormat(width, height);
        // The span fillers are the widest the processor runs; TARVEL_SPAN_FILLERS=sse2 or avx2
        // times a narrower set.
        renderer_.init(width, height, device_.pitch());
        renderer_.setDevice(&device_);
        renderer_.setPixelFormat(device_.redMask(), device_.greenMask(), device_.blueMask());
        static const std::string pattern = writeTexture(false), holes = writeTexture(true);
        renderer_.loadTexture(0, (flags & kFaceTransparent) ? holes : pattern);

        // About a texel a pixel; depth and light vary across the screen, so every interpolant
        // changes.
        columns_ = width / kTile + 1;
        rows_ = height / kTile + 1;
        for (int j = 0; j < rows_; ++j) {
            for (int i = 0; i < columns_; ++i) {
                float w = 1.0f / (1.0f + float(i + j) / float(columns_ + rows_));
                grid_.push_back(corner(i * kTile, j * kTile, float(i * kTile), float(j * kTile), w,
                                       uint8_t(40 + (i * 7 + j * 13) % 200)));
            }
        }
    }

    void frame() {
        const Ccolour face = makeColour(0xC0, 0x90, 0x60);
        renderer_.beginFrame(1);
        for (int j = 0; j + 1 < rows_; ++j)
            for (int i = 0; i + 1 < columns_; ++i)
                renderer_.drawQuad(flags_, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1),
                                   0, face);
        renderer_.endFrame();
        benchmark::ClobberMemory();
    }

private:
    const CrenderVertex& at(int i, int j) const { return grid_[j * columns_ + i]; }

    Cdd device_;
    CsoftRenderer renderer_;
    uint32_t flags_;
    std::vector<CrenderVertex> grid_;
    int columns_ = 0, rows_ = 0;
};

// Arguments: width, height, threads (0: all cores), busy processes beside the bench.
void fill(benchmark::State& state, uint32_t flags) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const BusyProcesses busy(state.range(3));
    FillScene scene(width, height, int(state.range(2)), flags);
    scene.frame();  // the memory's first touch is not the renderer's speed
    for (auto _ : state) scene.frame();
    state.counters["Mpixel/s"] = benchmark::Counter(double(width) * height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// One thread against all cores beside the same busy processes, in turns (which goes first
// alternates): how much faster all cores draw than one thread, read side by side, so that the
// busy processes' phases and the machine's drift fall on both alike. Only one renderer lives at
// a time, so each turn starts its own; its first frames, while an all-cores renderer learns how
// many threads pay and how seldom to look again, are not timed: in the editor one renderer lives
// for the whole session. Arguments: width, height, busy processes.
void fillSideBySide(benchmark::State& state, uint32_t flags) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kStart = std::chrono::milliseconds(300), kTimed = std::chrono::milliseconds(500);
    const int width = int(state.range(0)), height = int(state.range(1));
    const BusyProcesses busy(state.range(2));
    Clock::duration oneThreadTime{}, allCoresTime{};
    int64_t oneThreadFrames = 0, allCoresFrames = 0;
    bool oneThreadFirst = true;
    for (auto _ : state) {
        for (const bool oneThread : {oneThreadFirst, !oneThreadFirst}) {
            FillScene scene(width, height, oneThread ? 1 : 0, flags);
            for (const auto end = Clock::now() + kStart; Clock::now() < end;) scene.frame();
            const auto start = Clock::now();
            int64_t frames = 0;
            for (; Clock::now() - start < kTimed; ++frames) scene.frame();
            (oneThread ? oneThreadTime : allCoresTime) += Clock::now() - start;
            (oneThread ? oneThreadFrames : allCoresFrames) += frames;
        }
        oneThreadFirst = !oneThreadFirst;
    }
    // Time a frame, one thread's against all cores'.
    const double oneThreadFrame = double(oneThreadTime.count()) / double(oneThreadFrames);
    const double allCoresFrame = double(allCoresTime.count()) / double(allCoresFrames);
    state.counters["speed-up"] = allCoresFrames > 0 ? oneThreadFrame / allCoresFrame : 0.0;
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

// All cores on a quiet machine, then beside four busy processes.
void allCores(benchmark::internal::Benchmark* b) {
    b->Args({640, 480, 0, 0})->Args({1920, 1080, 0, 0});
    b->Args({640, 480, 0, 4})->Args({1920, 1080, 0, 4});
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// All cores against one thread beside four busy processes, side by side: there the frame must
// be no slower on all cores.
void sideBySideBusy(benchmark::internal::Benchmark* b) {
    b->Args({640, 480, 4})->Args({1920, 1080, 4});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(6.0);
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
BENCHMARK_CAPTURE(fillSideBySide, flat, 0u)->Apply(sideBySideBusy);
BENCHMARK_CAPTURE(fillSideBySide, gouraud, uint32_t(kFaceGouraud))->Apply(sideBySideBusy);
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
