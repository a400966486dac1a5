#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/Pipeline3d.h"
#include "platform/Clock.h"
#include "tests/engine/RecordingRenderer.h"

// A pipeline over a recording renderer, a 640x480 screen, near plane 10 and a frame begun at
// 1000 ms, with builders for screen vertices and faces.
namespace testing_support {

class QueueTest : public ::testing::Test {
protected:
    static constexpr float kNear = 10.0f;

    QueueTest() {
        platform::setClock([] { return 1000u; });
        useRenderer(1);
        pipeline.setScreenSize(640, 480);
        pipeline.setNearPlane(kNear);
        pipeline.beginFrame(1);
        faces.reserve(1024);
    }
    ~QueueTest() override {
        pipeline.setRenderer(nullptr);
        platform::setClock({});
    }

    // A recording renderer that draws front to back (1) or with a depth buffer (0).
    void useRenderer(int frontToBack, int slots = 32) {
        pipeline.setRenderer(nullptr);
        renderer.reset();
        renderer = std::make_unique<RecordingRenderer>(frontToBack, slots);
        pipeline.setRenderer(renderer.get());
    }

    static CrenderVertex screenVertex(int x, int y, float z) {
        CrenderVertex v{};
        v.setScreen(x, y);
        v.x = float(x);
        v.y = float(y);
        v.z = z;
        v.reciprocalDepth = 1.0f / z;
        v.colour = Ccolour{128, 128, 128, 255};
        v.fogAlpha = -1;
        v.behind = z < kNear ? 1 : 0;
        return v;
    }

    // Pool vertices at these screen positions, all at one depth.
    CrenderVertex* screenRun(std::initializer_list<Cpoint2> points, float z = 100.0f) {
        CrenderVertex* run = pipeline.allocVertices(int(points.size()));
        int i = 0;
        for (Cpoint2 p : points) run[i++] = screenVertex(p.x, p.y, z);
        return run;
    }
    // A square that covers the screen point (50, 50), its corners clockwise on the screen.
    CrenderVertex* squareRun(float z = 100.0f) {
        return screenRun({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, z);
    }

    // A face kept alive for the frame; the colour's red byte tells faces apart.
    Cface& quad(uint32_t attributes, uint16_t bank, uint8_t id = 0) {
        faces.push_back(Cface::makeQuad(attributes, makeColour(id, 0, 0), 0, 1, 2, 3));
        faces.back().texture = bank;
        return faces.back();
    }
    Cface& triangle(uint32_t attributes, uint16_t bank = 0, uint8_t id = 0) {
        faces.push_back(Cface::makeTriangle(attributes, makeColour(id, 0, 0), 0, 1, 2));
        faces.back().texture = bank;
        return faces.back();
    }

    // The ids of the faces drawn, in drawing order.
    std::vector<int> drawnIds() const {
        std::vector<int> ids;
        for (const RenderCall& call : renderer->calls)
            if (call.kind != RenderCall::load && call.kind != RenderCall::clip)
                ids.push_back(call.colour.r);
        return ids;
    }

    std::unique_ptr<RecordingRenderer> renderer;
    Cpipeline3d pipeline;
    CfaceQueue& queue = pipeline.faceQueue();
    std::vector<Cface> faces;
};

}  // namespace testing_support
