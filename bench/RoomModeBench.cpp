// One room-mode frame of the Modeler view at 640 x 480: a walled room of 32 x 32 cells with
// textured floors and walls, drawn by the room mode (instances, grid, boxes, axis cross, cursor,
// overlay) through the pipeline and the software renderer, with no window.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <string>

#include "editor/ChildWindows.h"
#include "editor/EditMode.h"
#include "editor/Engine.h"
#include "editor/FrameLoop.h"
#include "editor/ModeInput.h"
#include "editor/PropertySheet.h"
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

// A cube whose six faces carry sample banks: tiles up, plaster down, brick on the sides. Blocks
// based on it take their textures from it.
CsceneModel* makeTextureSource() {
    CsceneInstance* instance =
        g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "benchbase");
    CsceneModel* model = instanceModel(instance);
    g_scene.deleteInstance(instance);
    Cmesh& mesh = model->mesh;
    constexpr float h = 256;
    const Cvector3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h},
                                 {-h, h, -h},  {h, h, -h},  {h, h, h},  {-h, h, h}};
    for (const Cvector3& c : corners) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
    }
    struct Side {
        uint16_t index[4];
        uint16_t bank;
    };
    // Each side's corners run so that it faces outwards.
    const Side sides[6] = {{{0, 1, 2, 3}, 7}, {{7, 6, 5, 4}, 4}, {{4, 5, 1, 0}, 2},
                           {{6, 7, 3, 2}, 2}, {{5, 6, 2, 1}, 2}, {{7, 4, 0, 3}, 2}};
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    for (const Side& side : sides)
        mesh.faces[mesh.faceCount++] =
            Cface().makeTexQuad(kFaceTextured | kFaceGouraud, side.index[0], side.index[1],
                                side.index[2], side.index[3], uv, side.bank);
    return model;
}

// The room as the mode builds it: walls and floors dragged over the range, then the texture
// source applied to it.
void buildRoom() {
    CroomMode& mode = g_roomMode;
    mode.dragStart = Cvector3(-8192, 0, -8192);
    mode.cursor = Cvector3(7680, 0, 7680);
    mode.sideMask = CblockCell::WALL | CblockCell::FLOOR;
    mode.setTool(CroomMode::SIDES, CroomMode::KEY);
    mode.applySides(CmodeInput{});
    mode.clearTools();
    mode.textureSource = makeTextureSource();
    mode.dragStart = Cvector3(-8192, 0, -8192);
    mode.cursor = Cvector3(7680, 0, 7680);
    mode.applyTextureRange();
}

void roomModeFrame(benchmark::State& state) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(TARVEL_SOURCE_DIR);
    platform::setApplicationFolder(TARVEL_SOURCE_DIR);
    if (!initEngine()) {
        state.SkipWithError("no engine");
        return;
    }
    buildRoom();
    g_editorCamera.angles = Cvector3(0.6f, 0.4f, 0);
    g_editorCamera.pan = Cvector3(0, 0, -7000);
    int faces = 0;
    for (auto _ : state) {
        drawModeFrame(&g_roomMode, 640, 480, 16, kMouseOverView);
        faces = g_roomMode.facesDrawn;
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["faces"] = faces;
    stopEngine();
    std::filesystem::current_path(previous);
}

}  // namespace

BENCHMARK(roomModeFrame)->Unit(benchmark::kMillisecond);

// The Preview of the same room lit by ray cast, at 640 x 480, and the Texture window: one page
// frame, and one bank passed over by the scroll thumb (the bank cache emptied, then a frame of
// the Modeler, Texture and Preview views). The windows need the application object.
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// The application object comes before the windows.
struct WithApplication {
    WithApplication() { application(); }
};

class ViewsFixture : private WithApplication {
public:
    ViewsFixture() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(TARVEL_SOURCE_DIR);
        platform::setApplicationFolder(TARVEL_SOURCE_DIR);
        started_ = initEngine() != 0;
        if (!started_) return;
        buildRoom();
        g_scene.newModelInstance(Cvector3(0, 700, 0), CsceneObject::LIGHT);
        g_scene.computeLighting(0);
        for (CviewWindow* window :
             {static_cast<CviewWindow*>(&preview), static_cast<CviewWindow*>(&texture)}) {
            window->show();
            window->setClientSize(window == &preview ? 640 : CtexChild::kPage,
                                  window == &preview ? 480 : CtexChild::kPage);
        }
        QApplication::processEvents();
        g_previewWnd = &preview;
        g_textureWnd = &texture;
        preview.displayViews = texture.displayViews = &childViews();
        resizeDisplay(childViews());
        preview.camera.position = Cvector3(0, 400, -6000);
    }
    ~ViewsFixture() {
        g_previewWnd = nullptr;
        g_textureWnd = nullptr;
        if (started_) stopEngine();
        std::filesystem::current_path(previous_);
    }
    bool started() const { return started_; }

    CpreviewChild preview;
    CtexChild texture;

private:
    std::filesystem::path previous_;
    bool started_ = false;
};

void previewFrame(benchmark::State& state) {
    ViewsFixture views;
    if (!views.started()) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        views.preview.setRedraw();
        views.preview.render(16);
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["faces"] = g_scene.lightingMesh.faceCount;
}

void texturePageFrame(benchmark::State& state) {
    ViewsFixture views;
    if (!views.started()) {
        state.SkipWithError("no engine");
        return;
    }
    views.texture.setTexture(2);
    for (auto _ : state) {
        views.texture.setRedraw();
        views.texture.render();
    }
    state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// Thumb tracking: each bank passed over empties the bank cache and is drawn again.
void thumbTrackingPerBank(benchmark::State& state) {
    ViewsFixture views;
    if (!views.started()) {
        state.SkipWithError("no engine");
        return;
    }
    int bank = 0;
    for (auto _ : state) {
        views.texture.onScroll(CtexChild::Scroll::thumbTrack, bank);
        bank = (bank + 1) % 8;
        views.preview.setRedraw();
        renderViews(16);
    }
}

}  // namespace

BENCHMARK(previewFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(texturePageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(thumbTrackingPerBank)->Unit(benchmark::kMillisecond);

// The property sheet's general refresh, which the room mode runs on every mouse move: the sheet
// shown with its Camera, Dim/Pos, Grid, Light and Colour pages created, the current instance a
// block of the walled room, the camera moving between calls. Reported also as a share of one
// room-mode frame of that room, measured in the same run.
namespace {

void sheetRefreshGeneral(benchmark::State& state) {
    ViewsFixture views;
    if (!views.started()) {
        state.SkipWithError("no engine");
        return;
    }
    g_scene.current = g_scene.instances;
    g_editorCamera.angles = Cvector3(0.6f, 0.4f, 0);
    g_editorCamera.pan = Cvector3(0, 0, -7000);
    constexpr int kFrames = 20;
    // The first frames load the banks.
    for (int i = 0; i < 3; ++i) drawModeFrame(&g_roomMode, 640, 480, 16, kMouseOverView);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) drawModeFrame(&g_roomMode, 640, 480, 16, kMouseOverView);
    const double frameSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;

    CmodelerPropSheet sheet;
    sheet.create(nullptr);
    sheet.toggle();
    for (CmodelerPropSheet::Tab tab :
         {CmodelerPropSheet::camera, CmodelerPropSheet::dimension, CmodelerPropSheet::grid,
          CmodelerPropSheet::light, CmodelerPropSheet::colour})
        sheet.selectTab(tab);
    const auto loop = std::chrono::steady_clock::now();
    // The camera moves between calls, as it does under a camera drag.
    for (auto _ : state) {
        g_editorCamera.position.x += 1;
        sheet.refreshGeneral();
    }
    const double callSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loop).count() /
        double(state.iterations());
    state.counters["room frame ms"] = frameSeconds * 1000;
    state.counters["% of a frame"] = 100 * callSeconds / frameSeconds;
}

}  // namespace

BENCHMARK(sheetRefreshGeneral)->Unit(benchmark::kMicrosecond)->UseRealTime();
