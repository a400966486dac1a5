#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "bench/BusyProcesses.h"
#include "platform/HeadlessUi.h"
#include "scene/BlockCell.h"
#include "scene/RadiositySolver.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "scene/WeldIndex.h"

// Lighting walled block rooms of growing size, built through the block grid: storeys of
// side x side cells, each a floor and a ceiling with walls around them and a pillar every four
// cells, one lamp per 16 cells.
namespace {

struct RoomSize {
    int side, storeys;
};

std::unique_ptr<Cscene> buildRoom(RoomSize size, bool hugeGround = false) {
    auto scene = std::make_unique<Cscene>();
    const int side = size.side;
    const float origin = -float(side / 2) * kCellSize;
    for (int y = 0; y < size.storeys; ++y)
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z) {
                const bool edge = x == 0 || z == 0 || x == side - 1 || z == side - 1;
                const bool pillar = x % 4 == 0 && z % 4 == 0;
                scene->addBlock(
                    origin + float(x) * kCellSize, float(y) * kCellSize,
                    origin + float(z) * kCellSize,
                    edge || pillar ? CblockCell::WALL : CblockCell::FLOOR | CblockCell::CEILING);
            }
    for (int y = 0; y < size.storeys; ++y)
        for (int x = 2; x < side; x += 4)
            for (int z = 2; z < side; z += 4)
                scene->newModelInstance({origin + float(x) * kCellSize, float(y) * kCellSize + 300,
                                         origin + float(z) * kCellSize},
                                        CsceneObject::LIGHT);
    if (hugeGround) {
        // One ground quad ten rooms wide, beside the room: every cell grows to its size.
        CsceneInstance* ground = scene->newModelInstance(
            {origin - 6 * float(side) * kCellSize, -300, 0}, CsceneObject::MODEL);
        Cmesh& mesh = instanceModel(ground)->mesh;
        const float half = 5 * float(side) * kCellSize;
        mesh.allocate(4, 1);
        const float corners[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
        for (int k = 0; k < 4; ++k) {
            mesh.vertices[size_t(k)].x = corners[k][0];
            mesh.vertices[size_t(k)].z = corners[k][1];
        }
        mesh.vertexCount = 4;
        mesh.faces[0] = Cface::makeQuad(0, makeColour(200, 200, 200), 0, 1, 2, 3);
        mesh.faceCount = 1;
    }
    return scene;
}

// Rooms of about 1,000, 4,000, 16,000 and 45,000 faces.
constexpr RoomSize kSizes[] = {{18, 1}, {36, 1}, {52, 2}, {60, 4}};

// Time and size of the previous size of a family, for the growth exponent.
struct Previous {
    double faces = 0, seconds = 0;
};

void growth(benchmark::State& state, Previous& previous, double faces, double seconds) {
    if (previous.faces > 0 && faces > previous.faces)
        state.counters["growth_exponent"] =
            std::log(seconds / previous.seconds) / std::log(faces / previous.faces);
    previous = {faces, seconds};
}

double secondsOf(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The run's label: a hash of the lit vertex colours (FNV-1a), the same for every thread count
// and for every change that keeps the results.
void labelWithHash(benchmark::State& state, const Cmesh& mesh) {
    uint32_t hash = 2166136261u;
    for (int32_t v = 0; v < mesh.vertexCount; ++v) {
        const Ccolour& c = mesh.vertices[size_t(v)].colour;
        for (uint8_t byte : {c.r, c.g, c.b}) hash = (hash ^ byte) * 16777619u;
    }
    char label[32];
    std::snprintf(label, sizeof label, "output_hash=%08x", hash);
    state.SetLabel(label);
}

// The lamps of a lit room, as the radiosity bench hands them over.
std::vector<ClightRecord> roomLamps(const Cscene& scene) {
    std::vector<ClightRecord> lamps;
    for (const CsceneInstance* i = scene.instances; i; i = i->next)
        if (instanceLight(i)) lamps.push_back({i->position, {128, 128, 128}});
    return lamps;
}

// One radiosity run over the merged mesh; the passes it made.
int64_t radiosity(Cmesh& mesh, const std::vector<ClightRecord>& lamps, int threads) {
    CradiositySolver solver(threads);
    solver.setup(mesh.faces.data(), mesh.faceCount, mesh.vertices.data(), mesh.vertexCount,
                 lamps.data(), int32_t(lamps.size()), {0.1f, 0.1f, 0.1f}, 0.0078125f);
    const int64_t passes = solver.radiosityLoop(int64_t(solver.patchCount) * 10, {}).passes;
    solver.writeVertexColours(mesh.faces.data(), mesh.vertices.data(), mesh.vertexCount);
    return passes;
}

// Speed-up counters of an all-cores run against the one-thread run of the same family.
void speedUp(benchmark::State& state, double& oneCore, int threads, double seconds) {
    const int used = threads > 0 ? threads : CworkerPool::defaultThreadCount();
    state.counters["threads"] = used;
    if (threads == 1) oneCore = seconds;
    if (threads != 1 && oneCore > 0) {
        state.counters["speed_up"] = oneCore / seconds;
        state.counters["share_of_cores"] = oneCore / seconds / used;
    }
}

// As many one-thread radiosity runs as cores at once, each on its own copy of the mesh (the
// first copy is the mesh itself, left lit): the seconds of each.
std::vector<double> sideBySide(Cmesh& mesh, const std::vector<ClightRecord>& lamps) {
    std::vector<Cmesh> copies(size_t(CworkerPool::defaultThreadCount()), mesh);
    std::vector<double> seconds(copies.size());
    auto run = [&](size_t k) {
        const auto start = std::chrono::steady_clock::now();
        radiosity(k == 0 ? mesh : copies[k], lamps, 1);
        seconds[k] = secondsOf(start);
    };
    std::vector<std::thread> runs;
    for (size_t k = 1; k < copies.size(); ++k) runs.emplace_back(run, k);
    run(0);
    for (std::thread& thread : runs) thread.join();
    return seconds;
}

// The share of the cores that work handing nothing over gets beside the same busy processes: the
// one-thread runs side by side, each one's speed against the one-thread run alone, summed. On a
// virtual machine whose cores are shared with other machines it lies well below 1, and the
// all-cores share is read against it.
void machineShare(benchmark::State& state, double oneCore, const std::vector<double>& seconds) {
    state.counters["threads"] = double(seconds.size());
    if (!(oneCore > 0)) return;
    double speed = 0;
    for (double s : seconds) speed += oneCore / s;
    state.counters["speed_up"] = speed;
    state.counters["share_of_cores"] = speed / double(seconds.size());
}

void BM_RayCast(benchmark::State& state) {
    platform::ScopedHeadlessUi ui;
    auto scene = buildRoom(kSizes[state.range(0)]);
    static Previous previous;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene->computeLighting(0);
        seconds = secondsOf(start);
    }
    const double faces = scene->lightingMesh.faceCount;
    state.counters["faces"] = faces;
    labelWithHash(state, scene->lightingMesh);
    state.counters["us_per_face"] = seconds * 1e6 / faces;
    growth(state, previous, faces, seconds);
}

void BM_Radiosity(benchmark::State& state) {
    platform::ScopedHeadlessUi ui;
    auto scene = buildRoom(kSizes[state.range(0)]);
    scene->computeLighting(0);  // the merged mesh
    Cmesh& mesh = scene->lightingMesh;
    const std::vector<ClightRecord> lamps = roomLamps(*scene);
    static Previous previous;
    double seconds = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        passes = radiosity(mesh, lamps, 0);
        seconds = secondsOf(start);
    }
    state.counters["faces"] = mesh.faceCount;
    state.counters["passes"] = double(passes);
    labelWithHash(state, mesh);
    growth(state, previous, mesh.faceCount, seconds);
}

// Radiosity of the smallest room on one core, then on all, then on all beside four busy
// processes; then, for the machine's own limit, one one-thread run a core side by side, quiet and
// beside the four busy processes. Arguments: threads (0: all cores, -1: side by side), busy
// processes.
void BM_RadiositySpeedUp(benchmark::State& state) {
    platform::ScopedHeadlessUi ui;
    const int threads = int(state.range(0));
    auto scene = buildRoom(kSizes[0]);
    scene->computeLighting(0);
    Cmesh& mesh = scene->lightingMesh;
    const std::vector<ClightRecord> lamps = roomLamps(*scene);
    static double oneCore = 0;
    double seconds = 0;
    std::vector<double> runs;
    {
        BusyProcesses busy(int(state.range(1)));
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (threads < 0)
                runs = sideBySide(mesh, lamps);
            else
                radiosity(mesh, lamps, threads);
            seconds = secondsOf(start);
        }
    }
    if (threads < 0)
        machineShare(state, oneCore, runs);
    else
        speedUp(state, oneCore, threads, seconds);
    labelWithHash(state, mesh);
}

void BM_Merge(benchmark::State& state) {
    auto scene = buildRoom(kSizes[state.range(0)]);
    int32_t vertices = 0;
    for (auto _ : state) {
        Cmesh mesh;
        CweldIndex weld;
        for (const CsceneInstance* i = scene->instances; i; i = i->next)
            if (const CsceneModel* model = instanceModel(i))
                appendWelded(mesh, weld, model->mesh, i->position, i->rotation, 60000);
        vertices = weld.count();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = vertices;
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The ray cast of the largest room on one core, then on all, then on all beside four busy
// processes, then on all beside eight busy processes that stop after the first half second: the
// speed-up, and as a share of the cores. Arguments: threads, busy processes, how long they stay
// busy in ms (0: all along).
void BM_ThreadSpeedUp(benchmark::State& state) {
    platform::ScopedHeadlessUi ui;
    const int threads = int(state.range(0));
    auto scene = buildRoom(kSizes[3]);
    static double oneCore = 0;
    double seconds = 0;
    {
        BusyProcesses busy(int(state.range(1)), std::chrono::milliseconds(state.range(2)));
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            scene->computeLighting(0, threads);
            seconds = secondsOf(start);
        }
    }
    speedUp(state, oneCore, threads, seconds);
    labelWithHash(state, scene->lightingMesh);
}

// The largest room with a ground quad ten rooms wide beside it (1) and without (0).
void BM_HugeGroundQuad(benchmark::State& state) {
    platform::ScopedHeadlessUi ui;
    auto scene = buildRoom(kSizes[3], state.range(0) != 0);
    for (auto _ : state) scene->computeLighting(0);
    state.counters["faces"] = scene->lightingMesh.faceCount;
}

}  // namespace

BENCHMARK(BM_RayCast)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
// Progressive refinement shoots about two patches' worth of passes per patch, each pass over
// every patch: the two smaller rooms show its growth; the larger ones take many minutes.
BENCHMARK(BM_Radiosity)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Merge)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadSpeedUp)
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({0, 4, 0})
    ->Args({0, 8, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadiositySpeedUp)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 4})
    ->Args({-1, 0})
    ->Args({-1, 4})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeGroundQuad)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
