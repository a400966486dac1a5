// One modeler-mode frame of the Modeler view at 640 x 480 through the software renderer, beside
// the room-mode frame of the same scene: a model of about 4,000 vertices and faces (a bumpy
// grid of quads) with 200 small neighbours within 5,120 of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "editor/EditMode.h"
#include "editor/Engine.h"
#include "editor/FrameLoop.h"
#include "editor/ModeInput.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "platform/Paths.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"

namespace {

// The mouse a little right of and below the middle of the 640x480 view, as the frames see it.
const CmodeInput kMouseOverView = [] {
    CmodeInput input;
    input.position = {400, 300};
    return input;
}();

constexpr int kColumns = 64;  // 64 x 63 vertices, 63 x 62 quads
constexpr int kRows = 63;
constexpr int kNeighbours = 200;

// A grid of quads over -256..256 with gentle hills, each quad its own grey.
void buildGrid(CsceneModel& model) {
    Cmesh& mesh = model.mesh;
    mesh.resize(kColumns * kRows + 64, (kColumns - 1) * (kRows - 1) + 64);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const float x = -256.0f + 512.0f * float(c) / (kColumns - 1);
            const float z = -256.0f + 512.0f * float(r) / (kRows - 1);
            model.addVertex({x, 24.0f * std::sin(x / 40) * std::cos(z / 50), z});
        }
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c) {
            const auto at = [](int row, int column) { return uint16_t(row * kColumns + column); };
            const uint8_t grey = uint8_t(96 + (r + c) % 64);
            mesh.faces[mesh.faceCount++] =
                Cface::makeQuad(0, makeColour(grey, grey, grey), at(r, c), at(r + 1, c),
                                at(r + 1, c + 1), at(r, c + 1));
        }
}

// A 64-unit cube, placed 200 times around the grid.
void placeNeighbours() {
    CsceneInstance* first = g_scene.newModelInstance(Cvector3(), CsceneObject::MODEL, "benchcube");
    CsceneModel* cube = instanceModel(first);
    g_scene.deleteInstance(first);
    const Cvector3 corners[8] = {{-32, -32, -32}, {32, -32, -32}, {32, -32, 32}, {-32, -32, 32},
                                 {-32, 32, -32},  {32, 32, -32},  {32, 32, 32},  {-32, 32, 32}};
    for (const Cvector3& c : corners) cube->addVertex(c);
    const uint16_t sides[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {4, 5, 1, 0},
                                  {6, 7, 3, 2}, {5, 6, 2, 1}, {7, 4, 0, 3}};
    for (const auto& s : sides)
        cube->mesh.faces[cube->mesh.faceCount++] =
            Cface::makeQuad(0, makeColour(200, 120, 80), s[0], s[1], s[2], s[3]);
    for (int i = 0; i < kNeighbours; ++i) {
        const float angle = float(i) * 2.3999632f;  // the golden angle
        const float radius = 600.0f + float(i % 8) * 550.0f;
        g_scene.newInstance(cube, radius * std::cos(angle), 256, radius * std::sin(angle),
                            Cvector3());
    }
}

// The scene, the engine and a view onto the grid; false without an engine.
bool setUp(benchmark::State& state) {
    std::filesystem::current_path(TARVEL_SOURCE_DIR);
    platform::setApplicationFolder(TARVEL_SOURCE_DIR);
    if (!initEngine()) {
        state.SkipWithError("no engine");
        return false;
    }
    placeNeighbours();
    CsceneInstance* edited =
        g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "benchgrid");
    buildGrid(*instanceModel(edited));
    g_scene.current = edited;
    g_scene.applyInstanceTransform();
    g_editorCamera.angles = Cvector3(0.6f, 0.4f, 0);
    g_editorCamera.pan = Cvector3(0, 0, -1500);
    return true;
}

void runFrames(benchmark::State& state, CeditMode& mode) {
    for (auto _ : state) {
        drawModeFrame(&mode, 640, 480, 16, kMouseOverView);
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    stopEngine();
}

void modelerModeFrame(benchmark::State& state) {
    if (!setUp(state)) return;
    g_curMode = &g_modelerMode;
    runFrames(state, g_modelerMode);
}

void roomModeFrameOfTheSameScene(benchmark::State& state) {
    if (!setUp(state)) return;
    g_roomMode.viewCentre = Cvector3(0, 256, 0);
    runFrames(state, g_roomMode);
}

}  // namespace

BENCHMARK(modelerModeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(roomModeFrameOfTheSameScene)->Unit(benchmark::kMillisecond);
