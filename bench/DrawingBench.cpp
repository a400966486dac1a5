// One frame of a room seen from inside, end to end through the pipeline, the face queue and the
// software renderer; and loading 64 texture banks into the bank cache.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "foundation/Mesh.h"
#include "platform/Paths.h"
#include "tests/support/AllocationCounter.h"

namespace {

// Works in a folder while it lives, then goes back.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
        platform::setApplicationFolder(folder.string());
    }
    ~WorkingFolder() {
        std::filesystem::current_path(previous_);
        platform::setApplicationFolder(previous_.string());
    }

private:
    std::filesystem::path previous_;
};

// Quads of 128 units covering one side of the room, visible from the side that du x dv points to.
void addSurface(Cmesh& mesh, Cvector3 origin, Cvector3 du, Cvector3 dv, int nu, int nv,
                int bankBase) {
    const int first = mesh.vertexCount;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const Cvector3 p = origin + du * float(i) + dv * float(j);
            Cvertex& v = mesh.vertices[mesh.vertexCount++];
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const auto corner = uint16_t(first + j * (nu + 1) + i);
            Cface& face = mesh.faces[mesh.faceCount++];
            face = Cface().makeTexQuad(kFaceTextured | kFaceGouraud, corner, uint16_t(corner + 1),
                                       uint16_t(corner + nu + 2), uint16_t(corner + nu + 1), uv,
                                       uint16_t(bankBase + (i + j) % 4));
        }
}

// A room of 4096 x 1024 x 4096 units: floor, ceiling and four walls in tiles of 128, 3072 quads.
Cmesh referenceRoom() {
    Cmesh room;
    room.allocate(6 * 33 * 33, 3072);
    constexpr float kTile = 128, kHalf = 2048, kHeight = 1024;
    addSurface(room, {-kHalf, 0, -kHalf}, {0, 0, kTile}, {kTile, 0, 0}, 32, 32, 0);
    addSurface(room, {-kHalf, kHeight, -kHalf}, {kTile, 0, 0}, {0, 0, kTile}, 32, 32, 4);
    addSurface(room, {-kHalf, kHeight, kHalf}, {kTile, 0, 0}, {0, -kTile, 0}, 32, 8, 1);
    addSurface(room, {kHalf, kHeight, -kHalf}, {-kTile, 0, 0}, {0, -kTile, 0}, 32, 8, 2);
    addSurface(room, {kHalf, kHeight, kHalf}, {0, 0, -kTile}, {0, -kTile, 0}, 32, 8, 3);
    addSurface(room, {-kHalf, kHeight, -kHalf}, {0, 0, kTile}, {0, -kTile, 0}, 32, 8, 0);
    return room;
}

// The editor's view protocol around one mesh, into a back buffer of the given size.
class RoomView {
public:
    RoomView(int width, int height, int threads)
        : width_(width), height_(height), renderer_(threads) {
        device_.SetFormat(width, height);
        renderer_.init(width, height, device_.pitch());
        renderer_.setDevice(&device_);
        renderer_.setPixelFormat(device_.redMask(), device_.greenMask(), device_.blueMask());
        pipeline_.setRenderer(&renderer_);
        pipeline_.setFocal(float(width), float(width));
        pipeline_.setNearPlane(8.0f);
        pipeline_.setScreenSize(width, height);
        pipeline_.setFogEnable(1);
        pipeline_.resetTextureCache();
        camera_.pan = Cvector3(0, 0, -1500);
        camera_.angles = Cvector3(0.1f, 0.5f, 0);
        camera_.updateView(Cvector3(0, 512, 0), Cvector3());
    }

    void drawFrame() {
        pipeline_.setViewport(0, 0, width_ - 1, height_ - 1);
        pipeline_.fillRect(0, 0, width_, height_, makeColour(0, 0, 0));
        pipeline_.beginFrame(1);
        pipeline_.pickFace(room_, 1, Cvector3(), Cvector3(), &room_, camera_);
        queued_ = pipeline_.faceQueue().entryCount();
        pipeline_.faceQueue().flush();
        pipeline_.endFrame();
    }
    int queued() const { return queued_; }

private:
    int width_, height_;
    Cdd device_;
    CsoftRenderer renderer_;
    Cpipeline3d pipeline_;
    Ccamera camera_;
    Cmesh room_ = referenceRoom();
    int queued_ = 0;
};

void drawRoomFrame(benchmark::State& state) {
    WorkingFolder folder(TARVEL_SOURCE_DIR);
    RoomView view(int(state.range(0)), int(state.range(1)), int(state.range(2)));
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
