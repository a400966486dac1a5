// Saving and loading a room of about 100,000 faces beside a plain copy of the same files in the
// page cache (the memory-speed limit of the two), and finding objects by name among 10,000.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// 100 models of 1,000 quads (on a sheet of 33 x 33 vertices), placed 10 times each.
void buildRoom(Cscene& scene) {
    constexpr int kSide = 33;
    for (int m = 0; m < 100; ++m) {
        auto* model = static_cast<CsceneModel*>(scene.newObject(CsceneObject::MODEL));
        scene.nameObject(model, "model" + std::to_string(m));
        Cmesh& mesh = model->mesh;
        mesh.resize(kSide * kSide, 1000);
        mesh.vertexCount = kSide * kSide;
        for (int i = 0; i < mesh.vertexCount; ++i) {
            mesh.vertices[i].x = float(i % kSide) * 16;
            mesh.vertices[i].z = float(i / kSide) * 16;
        }
        for (int f = 0; f < 1000; ++f) {
            const int row = f / (kSide - 1), column = f % (kSide - 1);  // rows of 32 quads
            const auto i = uint16_t(row * kSide + column);
            mesh.faces[f] = Cface::makeQuad(1, {}, i, uint16_t(i + 1), uint16_t(i + kSide + 1),
                                            uint16_t(i + kSide));
            mesh.faces[f].texture = uint16_t(f % 40);
        }
        mesh.faceCount = 1000;
        for (int k = 0; k < 10; ++k)
            scene.newInstance(model, float(k * 512), 256, float(m * 512), Cvector3());
    }
}

int64_t roomBytes() {
    return int64_t(std::filesystem::file_size("bench.e3d") +
                   std::filesystem::file_size("bench.erm"));
}

void saveRoom(benchmark::State& state) {
    BenchFolder folder;
    Cscene scene;
    buildRoom(scene);
    for (auto _ : state)
        if (!scene.saveRoom("bench.")) state.SkipWithError("the room was not saved");
    state.SetBytesProcessed(state.iterations() * roomBytes());
}
BENCHMARK(saveRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadRoom(benchmark::State& state) {
    BenchFolder folder;
    Cscene scene;
    buildRoom(scene);
    scene.saveRoom("bench.");
    for (auto _ : state)
        if (!scene.loadRoom("bench.")) state.SkipWithError("the room was not loaded");
    state.SetBytesProcessed(state.iterations() * roomBytes());
}
BENCHMARK(loadRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads one file whole and writes the bytes to another, as a copy program would, with nothing in
// between: what a save or a load could reach at best.
void copyFile(const char* from, const char* to, std::vector<char>& buffer) {
    const int in = ::open(from, O_RDONLY);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) std::abort();
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
        if (::write(out, buffer.data(), size_t(got)) != got) std::abort();
    ::close(in);
    ::close(out);
}

void copyRoomFiles(benchmark::State& state) {
    BenchFolder folder;
    {
        Cscene scene;
        buildRoom(scene);
        scene.saveRoom("bench.");
    }
    std::vector<char> buffer(static_cast<size_t>(roomBytes()));
    for (auto _ : state) {
        copyFile("bench.e3d", "copy.e3d", buffer);
        copyFile("bench.erm", "copy.erm", buffer);
    }
    state.SetBytesProcessed(state.iterations() * roomBytes());
}
BENCHMARK(copyRoomFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Names as rooms hold them: ordinary objects, and auto-tiled blocks named by their neighbours,
// whose byte sums crowd into few chains.
std::vector<std::string> objectNames(bool blocks) {
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        if (!blocks) {
            names.push_back("object" + std::to_string(i));
            continue;
        }
        std::string name = "!B";
        for (int k = 0, v = i; k < 27; ++k, v /= 2) name += char('A' + (v & 1) * ((k % 7) + 1));
        names.push_back(name);
    }
    return names;
}

void findObject(benchmark::State& state) {
    const std::vector<std::string> names = objectNames(state.range(0) != 0);
    Cscene scene;
    for (const std::string& name : names) scene.nameObject(scene.newObject(1), name);
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(scene.findObject(name));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}
BENCHMARK(findObject)->Arg(0)->Arg(1)->ArgName("blocks");

}  // namespace
