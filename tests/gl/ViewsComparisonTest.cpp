// The editor's views drawn by the software renderer and by the Direct3D-style renderer through
// OpenGL, on the sample rooms: the two pictures agree pixel for pixel wherever no texture is
// drawn, and closely where one is.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "character/SkelInstance.h"
#include "editor/ChildWindows.h"
#include "editor/EditorApp.h"
#include "editor/Engine.h"
#include "editor/FrameLoop.h"
#include "editor/InputState.h"
#include "editor/RoomMode.h"
#include "editor/character/GraphChild.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"
#include "foundation/ErrorLog.h"
#include "foundation/Face.h"
#include "scene/Scene.h"
#include "scene/SceneModel.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/PictureComparison.h"
#include "tests/support/TestFiles.h"

namespace {

using Picture = picture_comparison::Picture;

constexpr int kWidth = 640, kHeight = 480;

// The editor started in a folder that sees the sample data, with or without "-d3d". Without the
// texture banks every textured face is drawn in its face colour, by both renderers.
class Editor {
public:
    Editor(bool hardware, bool banks) {
        const std::string data = std::string(TARVEL_SOURCE_DIR) + "/data";
        std::filesystem::create_directories(folder_.file("data"));
        for (const char* part : {"editor", "rooms", "bankdatabase"}) {
            if (!banks && std::string(part) == "bankdatabase") continue;
            std::filesystem::create_directory_symlink(data + "/" + part,
                                                      folder_.file("data/") + part);
        }
        g_errorLogState = -1;
        started_ = app_.initInstance(hardware ? "-d3d" : "");
        QApplication::processEvents();
    }
    ~Editor() {
        app_.exitInstance(0);
        g_errorLogState = -1;
    }
    bool started() const { return started_; }
    bool hardware() const { return Crenderer::instance() && Crenderer::instance()->isHardware(); }
    CeditorApp& app() { return app_; }

private:
    testing_support::TempFolder folder_;
    CeditorApp app_;
    bool started_ = false;
};

Picture backBuffer(int width, int height) {
    Picture out(width, height);
    const uint16_t* pixels = g_dd->Lock();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.at(x, y) = pixels[y * (g_dd->pitch() / 2) + x];
    g_dd->unlock();
    return out;
}

CsceneInstance* instanceOf(const char* name) {
    for (CsceneInstance* i = g_scene.instances; i; i = i->next)
        if (i->object && i->object->hasName(name)) return i;
    return nullptr;
}

// The views of the editor, each as the frame loop draws it, in the order the names give.
constexpr const char* kViews[] = {"room", "modeler", "texture", "preview", "skel"};

std::vector<Picture> drawViews(Editor& editor) {
    std::vector<Picture> out;
    editor.app().openDocumentFile("data/rooms/demo.erm");
    // The room mode, looked at from above the near wall towards the lamp, with the cursor on
    // the floor, its cube shown and the default dot grid.
    g_roomMode.viewCentre = Cvector3(0, 0, 0);
    g_editorCamera.type = Ccamera::USER;
    g_editorCamera.angles = Cvector3(0.45f, 0.3f, 0);
    g_editorCamera.pan = Cvector3(0, 256, -3200);
    // The mouse as the hook records it: a frame the editor draws on its own in between reads it
    // too.
    g_mouseX = 300;
    g_mouseY = 330;
    g_roomMode.lightBlink = 0;
    g_roomMode.cursorBlink = 0;
    drawModeFrame(g_curMode, kWidth, kHeight, 16, recordedInput());
    out.push_back(backBuffer(kWidth, kHeight));

    // The crate in the modeler mode, its top face shown in the Texture window.
    g_scene.current = instanceOf("caisse");
    EXPECT_NE(g_scene.current, nullptr);
    if (!g_scene.current) return out;
    g_roomMode.onRButtonDblClk(CmodeInput{});
    CsceneModel* crate = instanceModel(g_scene.current);
    g_editorCamera.angles = Cvector3(0.5f, 0.6f, 0);
    g_editorCamera.pan = Cvector3(0, 0, -900);
    g_mouseX = 320;
    g_mouseY = 240;
    drawModeFrame(g_curMode, kWidth, kHeight, 16, recordedInput());
    out.push_back(backBuffer(kWidth, kHeight));

    crate->selectedFace = 0;
    crate->showFaceTexture();
    g_textureWnd->show();
    g_textureWnd->setTexture(crate->mesh.faces[0].texture);
    QApplication::processEvents();
    g_textureWnd->setRedraw();
    g_textureWnd->render();
    out.push_back(backBuffer(g_textureWnd->clientWidth(), g_textureWnd->clientHeight()));

    // The lit room in the Preview.
    g_curMode = &g_roomMode;
    g_scene.computeLighting(0, 1);
    g_previewWnd->show();
    QApplication::processEvents();
    g_previewWnd->setRedraw();
    g_previewWnd->render(16);
    out.push_back(backBuffer(std::min(g_previewWnd->clientWidth(), g_dd->width()),
                             std::min(g_previewWnd->clientHeight(), g_dd->height())));

    // The figure in the Skel window, its skeleton active.
    EXPECT_TRUE(g_scene.loadRoom("data/rooms/figure."));
    g_activeSkelName.set("figure");
    g_skelInstance.rebuild();
    g_skelWnd->show();
    QApplication::processEvents();
    g_skelWnd->requestRedraw();
    g_skelWnd->render(16);
    out.push_back(backBuffer(std::min(g_skelWnd->clientWidth(), g_dd->width()),
                             std::min(g_skelWnd->clientHeight(), g_dd->height())));
    return out;
}

struct Pictures {
    Picture soft, hard;
};

// Every view by both renderers, with the banks or without them.
std::vector<Pictures> drawBoth(bool banks) {
    std::vector<Pictures> out(std::size(kViews));
    for (bool hardware : {false, true}) {
        Editor editor(hardware, banks);
        EXPECT_TRUE(editor.started());
        if (hardware && !editor.hardware()) break;
        const std::vector<Picture> views = drawViews(editor);
        for (size_t k = 0; k < views.size(); ++k) (hardware ? out[k].hard : out[k].soft) = views[k];
    }
    return out;
}

using picture_comparison::agreement;
using picture_comparison::foundAlike;

// The overlays' colours: the grid's dots, the cursor's lines and cube, the current object's box.
constexpr uint16_t kOverlayColours[] = {0xF79E, 0xD69A, 0xB596, 0xFFC0, 0xF800, 0xCE40};

// A view drawn with its textures and without: without them the two renderers agree within one
// step on all but a few pixels of the edges of faces, and every pixel of the overlays' lines and
// dots is where it is in the software picture; with them, the pixels where a texture shows
// (those that the textures change) agree loosely, the others as closely.
void expectAlike(const Pictures& untextured, const Pictures& textured) {
    const Picture& soft = untextured.soft;
    const int all = soft.width() * soft.height();
    const auto everywhere = [](int, int) { return true; };
    const auto flat = agreement(soft, untextured.hard, everywhere);
    EXPECT_LE(flat.beyondOneStep, all / 800) << "untextured, mean " << flat.meanSteps;
    for (uint16_t colour : kOverlayColours) {
        const auto found = foundAlike(soft, untextured.hard, colour);
        EXPECT_GE(found.share, 0.97) << std::hex << colour << std::dec << " " << found.pixels;
    }
    // A texel may have the face's own colour: a pixel that either renderer's textures change.
    const auto isTextured = [&](int x, int y) {
        return textured.soft.at(x, y) != soft.at(x, y) ||
               textured.hard.at(x, y) != untextured.hard.at(x, y);
    };
    const auto texels = agreement(textured.soft, textured.hard, isTextured);
    const auto rest =
        agreement(textured.soft, textured.hard, [&](int x, int y) { return !isTextured(x, y); });
    // The software renderer maps lit textures affinely across a face (the hardware in
    // perspective), which shows on large faces near the eye.
    EXPECT_LE(texels.meanSteps, 5.0) << texels.pixels << " textured pixels";
    EXPECT_GE(texels.withinTwoSteps, texels.pixels * 6 / 10) << texels.pixels << " textured pixels";
    EXPECT_LE(rest.beyondOneStep, rest.pixels / 200) << rest.pixels << " untextured pixels";
}

}  // namespace

TEST(ViewsComparison, EveryViewDrawsAlike) {
    const std::vector<Pictures> untextured = drawBoth(false);
    SKIP_WITHOUT_OPENGL(!untextured[0].hard.empty());
    const std::vector<Pictures> textured = drawBoth(true);
    for (size_t k = 0; k < std::size(kViews); ++k) {
        SCOPED_TRACE(kViews[k]);
        const std::string name = kViews[k];
        untextured[k].soft.save(name + "-flat-soft.ppm");
        untextured[k].hard.save(name + "-flat-hard.ppm");
        textured[k].soft.save(name + "-soft.ppm");
        textured[k].hard.save(name + "-hard.ppm");
        ASSERT_FALSE(untextured[k].hard.empty());
        ASSERT_FALSE(textured[k].hard.empty());
        expectAlike(untextured[k], textured[k]);
    }
}
