// A lit room drawn as the Preview draws it, by the software renderer into memory and by the
// Direct3D-style renderer through OpenGL: both show the light of its lamp on faces that are not
// Gouraud in the room's own models.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/Cdd.h"
#include "engine/D3dRenderer.h"
#include "engine/Pipeline3d.h"
#include "engine/SoftRenderer.h"
#include "platform/HeadlessUi.h"
#include "platform/qt/GlHardware3d.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "tests/gl/GlTest.h"
#include "tests/scene/LightingFixtures.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// A wall of plain quads 8192 wide, 4000 in front of the eye and facing it, with a lamp 2048 in
// front of its middle; seen along +z with a focal length of 16, it spans columns 16..48.
void buildRoom(Cscene& scene) {
    Cmesh wall;
    for (int i = -8; i < 8; ++i) {
        const float x = 512.0f * float(i);
        lighting_test::addQuad(
            wall,
            {{x, 1024, 4000}, {x + 512, 1024, 4000}, {x + 512, -1024, 4000}, {x, -1024, 4000}});
    }
    lighting_test::addModel(scene, wall);
    lighting_test::addLamp(scene, {0, 0, 4000 - 2048});
}

// The green channel along the middle row of the lit room.
template <class Renderer>
std::vector<int> drawLitRoom(Cdd& device, const Cmesh& lit) {
    Renderer renderer;
    renderer.init(kWidth, kHeight, device.pitch());
    renderer.setDevice(&device);
    renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
    Cpipeline3d pipeline;
    pipeline.setRenderer(&renderer);
    pipeline.setFocal(16.0f, 16.0f);
    pipeline.setNearPlane(8.0f);
    pipeline.setScreenSize(kWidth, kHeight);
    pipeline.setViewport(0, 0, kWidth - 1, kHeight - 1);
    pipeline.fillRect(0, 0, kWidth, kHeight, makeColour(0, 0, 0));
    pipeline.beginFrame(1);
    Cmatrix34 view;
    view.setIdentity();
    pipeline.queueMesh(lit, view, nullptr);
    pipeline.faceQueue().flush();
    pipeline.endFrame();
    const uint16_t* pixels = device.Lock();
    device.unlock();
    std::vector<int> greens;
    for (int x = 0; x < kWidth; ++x)
        greens.push_back((pixels[24 * device.pitch() / 2 + x] >> 5) & 63);
    return greens;
}

}  // namespace

TEST(LitRoom, BothRenderersShowTheLampAndItsFallOff) {
    platform::ScopedHeadlessUi ui;
    platform::GlHardware3d opengl(true);
    Cdd hardware(opengl);
    hardware.SetFormat(nullptr, kWidth, kHeight, 16, 0, 0);
    SKIP_WITHOUT_OPENGL(hardware.has3d());
    Cdd memory;
    memory.SetFormat(kWidth, kHeight);

    Cscene scene;
    buildRoom(scene);
    CsceneLight& lamp = *instanceLight(scene.instances);
    // Greens under the lamp (column 32) and toward the end (column 46), at each power.
    struct Lit {
        std::array<int, 2> soft, hard;
    };
    std::vector<Lit> runs;
    for (const float power : {0.0f, 16.0f, 255.0f}) {
        lamp.setColour(power, power, power);
        scene.computeLighting(0);
        const std::vector<int> soft = drawLitRoom<CsoftRenderer>(memory, scene.lightingMesh);
        const std::vector<int> hard = drawLitRoom<Cd3dRenderer>(hardware, scene.lightingMesh);
        runs.push_back({{soft[32], soft[46]}, {hard[32], hard[46]}});
    }
    for (const auto picture : {&Lit::soft, &Lit::hard}) {
        const char* what = picture == &Lit::soft ? "software" : "OpenGL";
        // Under the lamp: darker at 0 than at 16, darker at 16 than at 255.
        EXPECT_LT((runs[0].*picture)[0], (runs[1].*picture)[0]) << what;
        EXPECT_LT((runs[1].*picture)[0], (runs[2].*picture)[0]) << what;
        // At 16 the light falls off toward the end of the wall; at 0 only the ambient is left.
        EXPECT_LT((runs[1].*picture)[1], (runs[1].*picture)[0]) << what;
        EXPECT_EQ((runs[0].*picture)[1], (runs[0].*picture)[0]) << what;
    }
}
