#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "engine/Camera.h"
#include "engine/Pipeline3d.h"
#include "foundation/MousePoint.h"
#include "foundation/Plane.h"
#include "foundation/Random.h"
#include "scene/MeshEditWatcher.h"
#include "scene/ModelerDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/engine/RecordingRenderer.h"

// A model at the world origin seen straight down from 1280 above through a 640 x 480 pipeline
// over a recording renderer, focal length 12800: on the plane y = 0 one world unit is ten
// pixels, screen x = 320 + 10 x and screen y = 240 - 10 z. The selection, the undo and the
// random generator start fresh; the mouse is at the screen centre.
namespace testing_support {

class ModelerTest : public ::testing::Test {
protected:
    static constexpr float kEye = 1280.0f;
    static constexpr float kFocal = 12800.0f;
    static constexpr float kScale = kFocal / kEye;

    ModelerTest() {
        pipeline.setRenderer(&renderer);
        pipeline.setScreenSize(640, 480);
        pipeline.setFocal(kFocal, kFocal);
        pipeline.setNearPlane(8);
        g_pipeline = &pipeline;
        // World y is the view's -z, world z its y: the eye looks down.
        g_editorCamera.reset();
        g_editorCamera.rotation.fromAxes({1, 0, 0}, {0, 0, -1}, {0, 1, 0});
        g_editorCamera.position = Cvector3(0, kEye, 0);
        g_curCamera = &g_editorCamera;
        model.position = Cvector3();
        randomReset();
        model.clearPicks();
        g_undoSelectionCount = 0;
        g_undoValid = 0;
        g_anchorHot = g_hotVertexBlink = g_selectedFaceBlink = 0;
        g_lastCursor[0] = g_lastCursor[1] = 0;
        mouseAt(0, 0);
        pipeline.beginFrame(1);
    }
    ~ModelerTest() override {
        pipeline.setRenderer(nullptr);
        g_pipeline = nullptr;
        g_editorCamera.reset();
        model.clearPicks();
        g_undoValid = 0;
        g_scene.setMeshEditWatcher(nullptr);
    }

public:
    // The mouse over a point of the plane y = 0 (whole pixels).
    void mouseAt(float x, float z) {
        mouse = {int16_t(std::lround(320 + x * kScale)), int16_t(std::lround(240 - z * kScale))};
    }
    // Where the mouse is, as the drawing and the mesh tools are handed it.
    CmousePoint mouse;

    void setVertices(std::initializer_list<Cvector3> points) {
        model.mesh.vertexCount = 0;
        for (const Cvector3& p : points) {
            const int v = model.mesh.vertexCount++;
            model.setVertexPosition(v, p);
        }
    }
    // Faces given by their corners (three or four), attributes 0.
    void setFaces(std::initializer_list<std::vector<int>> faces) {
        model.mesh.faceCount = 0;
        for (const std::vector<int>& corners : faces) addFace(corners);
    }
    Cface& addFace(const std::vector<int>& c, uint32_t attributes = 0) {
        Cface face = c.size() == 3
                         ? Cface::makeTriangle(attributes, Ccolour(), uint16_t(c[0]),
                                               uint16_t(c[1]), uint16_t(c[2]))
                         : Cface::makeQuad(attributes, Ccolour(), uint16_t(c[0]), uint16_t(c[1]),
                                           uint16_t(c[2]), uint16_t(c[3]));
        return model.mesh.faces[model.mesh.faceCount++] = face;
    }
    // The corners of every face, in face order.
    std::vector<std::vector<int>> faces() const {
        std::vector<std::vector<int>> out;
        for (int f = 0; f < model.mesh.faceCount; ++f) {
            const Cface& face = model.mesh.faces[f];
            out.emplace_back(face.index, face.index + face.cornerCount);
        }
        return out;
    }
    static void select(std::initializer_list<int> picks) {
        g_vertexSelectionCount = 0;
        for (int v : picks) g_vertexSelection[g_vertexSelectionCount++] = v;
    }
    static std::vector<int> selection() {
        return {g_vertexSelection, g_vertexSelection + g_vertexSelectionCount};
    }
    Cvector3 at(int v) const { return model.vertexPosition(v); }

    // What the renderer was asked to draw since the last call: the queue is flushed first.
    std::vector<RenderCall> drawn(RenderCall::Kind kind) {
        pipeline.faceQueue().flush();
        std::vector<RenderCall> calls = renderer.callsOf(kind);
        return calls;
    }

    RecordingRenderer renderer;
    Cpipeline3d pipeline;
    CsceneModel model;
};

}  // namespace testing_support
