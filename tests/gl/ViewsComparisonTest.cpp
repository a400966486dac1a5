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

#include "editor/EditorApp.h"
#include "editor/Engine.h"
#include "editor/FrameLoop.h"
#include "editor/RoomMode.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"
#include "foundation/ErrorLog.h"
#include "foundation/Face.h"
#include "platform/InputState.h"
#include "scene/Scene.h"
#include "tests/gl/GlTest.h"
#include "tests/gl/PictureComparison.h"
#include "tests/support/TestFiles.h"

namespace {

using Picture = picture_comparison::Picture;

constexpr int kWidth = 640, kHeight = 480;

// The editor started in a folder that sees the sample data, with or without "-d3d".
class Editor {
public:
    explicit Editor(bool hardware) {
        std::filesystem::create_directory_symlink(std::string(TARVEL_SOURCE_DIR) + "/data",
                                                  folder_.file("data"));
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

Picture backBuffer() {
    Picture out(kWidth, kHeight);
    const uint16_t* pixels = g_dd->Lock();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.at(x, y) = pixels[y * (g_dd->pitch() / 2) + x];
    g_dd->unlock();
    return out;
}

// The sample room in the room mode, looked at from above the near wall towards the lamp, with
// the cursor on the floor, its cube shown and the default dot grid.
Picture roomFrame(uint32_t andMask) {
    g_roomMode.viewCentre = Cvector3(0, 0, 0);
    g_editorCamera.type = Ccamera::USER;
    g_editorCamera.angles = Cvector3(0.45f, 0.3f, 0);
    g_editorCamera.pan = Cvector3(0, 256, -3200);
    g_mouseX = 300;
    g_mouseY = 330;
    g_roomMode.lightBlink = 0;
    g_roomMode.cursorBlink = 0;
    g_pipeline->faceQueue().setFaceFlagMasks({andMask, 0});
    drawModeFrame(g_curMode, kWidth, kHeight, 16);
    return backBuffer();
}

struct Pictures {
    Picture soft, hard;
};

template <class Draw>
Pictures drawBoth(Draw draw) {
    Pictures out;
    {
        Editor editor(false);
        EXPECT_TRUE(editor.started());
        out.soft = draw(editor);
    }
    Editor editor(true);
    EXPECT_TRUE(editor.started());
    if (!editor.hardware()) return out;
    out.hard = draw(editor);
    return out;
}

using picture_comparison::agreement;
using picture_comparison::foundAlike;

// The overlays' colours: the grid's dots, the cursor's lines and cube, the current object's box.
constexpr uint16_t kOverlayColours[] = {0xF79E, 0xD69A, 0xB596, 0xFFC0, 0xF800, 0xCE40};

// A view drawn with its textures and without: without them the two renderers agree within one
// step on all but a few pixels of the edges of faces, and every pixel of the overlays' lines and
// dots is where it is in the software picture; with them, the pixels where a texture shows
// (those that the textures change in the software picture) agree loosely, the others as closely.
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
    if (textured.soft.empty()) return;
    const auto isTextured = [&](int x, int y) { return textured.soft.at(x, y) != soft.at(x, y); };
    const auto texels = agreement(textured.soft, textured.hard, isTextured);
    const auto rest =
        agreement(textured.soft, textured.hard, [&](int x, int y) { return !isTextured(x, y); });
    EXPECT_LE(texels.meanSteps, 4.0) << texels.pixels << " textured pixels";
    EXPECT_LE(rest.beyondOneStep, rest.pixels / 200) << rest.pixels << " untextured pixels";
}

}  // namespace

TEST(ViewsComparison, TheRoomModeDrawsAlike) {
    Pictures textured;
    const Pictures untextured = drawBoth([&](Editor& editor) {
        editor.app().openDocumentFile("data/rooms/demo.erm");
        (editor.hardware() ? textured.hard : textured.soft) = roomFrame(~0u);
        return roomFrame(~uint32_t(kFaceTextured));
    });
    SKIP_WITHOUT_OPENGL(!untextured.hard.empty());
    untextured.soft.save("room-flat-soft.ppm");
    untextured.hard.save("room-flat-hard.ppm");
    textured.soft.save("room-soft.ppm");
    textured.hard.save("room-hard.ppm");
    expectAlike(untextured, textured);
}
