// The Texture and Preview windows in the started editor: scrolling the banks, editing the
// coordinates of the Texture window's face, the page and the walk-through drawn into memory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/EditorApp.h"
#include "editor/FrameLoop.h"
#include "editor/MainFrame.h"
#include "editor/ModelerMode.h"
#include "editor/PropertySheet.h"
#include "editor/RoomMode.h"
#include "editor/SheetPage.h"
#include "editor/ViewWidget.h"
#include "engine/Cdd.h"
#include "foundation/Angle.h"
#include "foundation/ErrorLog.h"
#include "platform/KeyCodes.h"
#include "platform/KeyState.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/editor/EventWait.h"
#include "tests/editor/ViewFixture.h"
#include "tests/foundation/TgaFixture.h"
#include "tests/scene/LightingFixtures.h"

using namespace testing_support;
using platform::keyForLetter;

namespace {

// A 5-6-5 pixel of a view's last copy.
uint16_t pixelOf(const CviewWindow* window, int x, int y) {
    return reinterpret_cast<const uint16_t*>(window->view()->image().constScanLine(y))[x];
}

// The editor started in a fresh folder, with one model instance current: a quad mapped over
// (10, 10)..(100, 100) of bank 5, the Texture window's face.
class ViewWindows : public ::testing::Test {
protected:
    void SetUp() override {
        g_errorLogState = -1;
        view_fixture::copyLamp(folder);
        ASSERT_TRUE(app.initInstance(""));
        QApplication::processEvents();
        CsceneInstance* instance =
            g_scene.newModelInstance(Cvector3(0, 0, 0), CsceneObject::MODEL, "crate");
        model = instanceModel(instance);
        for (const Cvector3& p :
             {Cvector3(0, 0, 0), Cvector3(64, 0, 0), Cvector3(64, 0, 64), Cvector3(0, 0, 64)})
            model->addVertex(p);
        Cface& face = model->mesh.faces[0] =
            Cface::makeQuad(kFaceTextured, makeColour(128, 128, 128), 0, 1, 2, 3);
        face.texture = 5;
        const float uv[4][2] = {{10, 10}, {100, 10}, {100, 100}, {10, 100}};
        for (int k = 0; k < 4; ++k) face.uv[k][0] = uv[k][0], face.uv[k][1] = uv[k][1];
        model->mesh.faceCount = 1;
        model->textureWindowFace = 0;
        g_scene.current = instance;
        g_curMode = &g_modelerMode;
        g_textureWnd->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        platform::clearKeyState();
        app.exitInstance(0);
        g_errorLogState = -1;
    }

    std::vector<float> corner(int k) const {
        const Cface& face = model->mesh.faces[0];
        return {face.uv[k][0], face.uv[k][1]};
    }
    // Events of the Texture window, at window pixels.
    static void texture(HookMessage message, int x = 0, int y = 0, int value = 0) {
        g_textureWnd->onInput({message, x, y, value});
    }
    static void preview(HookMessage message, int x, int y, uint32_t held = 0, int value = 0) {
        g_previewWnd->onInput({message, x, y, value, held});
    }

    TempFolder folder;
    CeditorApp app;
    CsceneModel* model = nullptr;
};

}  // namespace

TEST_F(ViewWindows, TheScrollBarSelectsBanks) {
    using Scroll = CtexChild::Scroll;
    struct Case {
        int from;
        Scroll code;
        int thumb;
        int to;
    } cases[] = {
        {0, Scroll::lineUp, 0, 0},
        {1023, Scroll::lineDown, 0, 1023},
        {5, Scroll::pageUp, 0, 4},
        {5, Scroll::pageDown, 0, 6},
        {5, Scroll::top, 0, 0},
        {5, Scroll::bottom, 0, 5},
        {5, Scroll::thumbTrack, 700, 700},
        {5, Scroll::thumbPosition, 9, 9},
        {5, Scroll::thumbTrack, 1024, 5},  // never past the last bank
    };
    for (const Case& c : cases) {
        g_textureWnd->setTexture(c.from);
        g_textureWnd->clearRedraw();
        g_textureWnd->onScroll(c.code, c.thumb);
        EXPECT_EQ(g_textureWnd->currentTexture(), c.to) << c.from << " " << int(c.code);
        EXPECT_EQ(g_textureWnd->verticalBar()->value(), c.to);
        EXPECT_EQ(g_textureWnd->windowTitle(), QString("Texture #%1").arg(c.to));
        EXPECT_TRUE(g_textureWnd->needsRedraw());
        // In model editing the face takes the bank shown.
        EXPECT_EQ(model->mesh.faces[0].texture, c.to);
    }
    // The bar's own keys go through the same codes: End (bottom) leaves the bank as it is.
    g_textureWnd->setTexture(10);
    g_textureWnd->verticalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(g_textureWnd->currentTexture(), 10);
    EXPECT_EQ(g_textureWnd->verticalBar()->value(), 10);
    g_textureWnd->verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(g_textureWnd->currentTexture(), 11);
}

TEST_F(ViewWindows, ANumberThatIsNoBankLeavesTheWindowAndTheFace) {
    g_textureWnd->setTexture(3);
    for (int bank : {-1, 1024, 65535}) {
        g_textureWnd->setTexture(bank);
        EXPECT_EQ(g_textureWnd->currentTexture(), 3);
        EXPECT_EQ(g_textureWnd->windowTitle(), "Texture #3");
        EXPECT_EQ(model->mesh.faces[0].texture, 3);
    }
}

TEST_F(ViewWindows, DraggingACornerSnapsAndKeepsItInTheSquare) {
    // Press at texel (20, 20): corner 0; move to texel (13, -6) (the mouse held above the
    // window): snapped toward zero to (12, -4), then held to (12, 0).
    texture(HookMessage::lButtonDown, 40, 40);
    EXPECT_EQ(g_textureWnd->pickedCorner, 0);
    texture(HookMessage::mouseMove, 26, -12);
    EXPECT_EQ(corner(0), (std::vector<float>{12, 0}));
    EXPECT_EQ(g_textureWnd->lastMouseX, 12);
    EXPECT_EQ(g_textureWnd->lastMouseY, -4);
    // With Ctrl the whole polygon follows, its shape kept inside the square.
    texture(HookMessage::keyDown, 0, 0, platform::kKeyControl);
    texture(HookMessage::mouseMove, 2 * 200, 2 * 8);
    // Corner 0 was dragged alone to (12, 0): corner 1 at 100 stops the move at du 155.
    EXPECT_EQ(corner(0), (std::vector<float>{167, 8}));
    EXPECT_EQ(corner(2), (std::vector<float>{255, 108}));
    texture(HookMessage::keyUp, 0, 0, platform::kKeyControl);
    texture(HookMessage::lButtonUp, 0, 0);
    EXPECT_EQ(g_textureWnd->pickedCorner, -1);
    EXPECT_EQ(g_textureWnd->dragging, 0);
    // Without snapping a corner goes where the mouse is.
    texture(HookMessage::keyDown, 0, 0, keyForLetter('z'));
    texture(HookMessage::lButtonDown, 2 * 255, 2 * 98);
    texture(HookMessage::mouseMove, 2 * 201 + 1, 2 * 99);
    EXPECT_EQ(corner(2), (std::vector<float>{201, 99}));
}

TEST_F(ViewWindows, InTheRoomModeOnlyTheMousePositionChanges) {
    g_curMode = &g_roomMode;
    g_textureWnd->clearRedraw();
    texture(HookMessage::lButtonDown, 20, 20);
    texture(HookMessage::mouseMove, 100, 60);
    for (int key :
         {keyForLetter('r'), keyForLetter('f'), keyForLetter('g'), int(platform::kKeyLeft)})
        texture(HookMessage::keyDown, 0, 0, key);
    texture(HookMessage::lButtonUp, 100, 60);
    EXPECT_EQ(corner(0), (std::vector<float>{10, 10}));
    EXPECT_EQ(corner(2), (std::vector<float>{100, 100}));
    EXPECT_EQ(g_textureWnd->lastMouseX, 50);
    EXPECT_EQ(g_textureWnd->lastMouseY, 30);
    EXPECT_EQ(g_textureWnd->dragging, 0);
}

TEST_F(ViewWindows, KeysEditTheMappingNearTheMouse) {
    texture(HookMessage::mouseMove, 2 * 98, 2 * 12);  // near corner 1
    struct Case {
        int key;
        std::vector<std::vector<float>> corners;
    } cases[] = {
        {platform::kKeyRight, {{10, 10}, {101, 10}, {100, 100}, {10, 100}}},
        {platform::kKeyUp, {{10, 10}, {101, 9}, {100, 100}, {10, 100}}},
        {keyForLetter('f'), {{101, 9}, {10, 10}, {100, 100}, {10, 100}}},
        {keyForLetter('r'), {{10, 10}, {100, 100}, {10, 100}, {101, 9}}},
    };
    for (const Case& c : cases) {
        g_modelerWnd->clearRedraw();
        texture(HookMessage::keyDown, 0, 0, c.key);
        EXPECT_EQ((std::vector<std::vector<float>>{corner(0), corner(1), corner(2), corner(3)}),
                  c.corners)
            << c.key;
        EXPECT_TRUE(g_modelerWnd->needsRedraw());
    }
    // G: the previously shown face's mapping and bank.
    model->previousTextureWindowFace = 0;
    model->mesh.faces[0].texture = 9;
    texture(HookMessage::keyDown, 0, 0, keyForLetter('g'));
    EXPECT_EQ(g_textureWnd->currentTexture(), 9);
    texture(HookMessage::keyDown, 0, 0, keyForLetter('u'));
    EXPECT_EQ(g_textureWnd->showOtherFaces, 1);
}

TEST_F(ViewWindows, TheCloseBoxEndsTheFaceDisplayTheMenuDoesNot) {
    g_mainFrame->runCommand(ID_WINDOW_TEXTURE);
    EXPECT_FALSE(g_textureWnd->isVisible());
    EXPECT_EQ(model->textureWindowFace, 0);
    g_mainFrame->runCommand(ID_WINDOW_TEXTURE);
    EXPECT_TRUE(g_textureWnd->isVisible());
    g_mainFrame->mdiArea()->setActiveSubWindow(g_textureWnd);
    g_textureWnd->close();
    EXPECT_FALSE(g_textureWnd->isVisible());
    EXPECT_EQ(model->textureWindowFace, -1);
    EXPECT_EQ(model->previousTextureWindowFace, 0);
    EXPECT_TRUE(g_modelerWnd->isActiveChild());
    EXPECT_TRUE(g_modelerWnd->needsRedraw());
}

TEST_F(ViewWindows, SizingTheTextureWindowGivesTheWholePage) {
    EXPECT_EQ(g_textureWnd->view()->size(), QSize(256, 256));
    // A press on the frame, where sizing begins.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g_textureWnd, &press);
    QApplication::processEvents();
    EXPECT_EQ(g_textureWnd->minimumSize(), g_textureWnd->trackingSize());
    EXPECT_EQ(g_textureWnd->maximumSize(), g_textureWnd->trackingSize());
    EXPECT_EQ(g_textureWnd->view()->size(), QSize(512, 512));
    // The back buffer holds the whole page.
    EXPECT_GE(g_dd->height(), 512);
    EXPECT_FALSE(g_textureWnd->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Maximised (as every window is while another one is) or minimised, the window takes the size
// the area gives it; a press on its minimised bar is no sizing, and back in the area it holds
// the whole page again once a press has sized it.
TEST_F(ViewWindows, TheTextureWindowHoldsItsPageOnlyWhileInTheArea) {
    const auto press = [] {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g_textureWnd, &event);
        QApplication::processEvents();
    };
    const QSize free(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    g_textureWnd->showMaximized();
    QApplication::processEvents();
    g_textureWnd->showMinimized();
    QApplication::processEvents();
    press();
    EXPECT_EQ(g_textureWnd->maximumSize(), free);
    g_textureWnd->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(g_textureWnd->maximumSize(), free);
    EXPECT_GT(g_textureWnd->view()->width(), 512);
    g_textureWnd->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(g_textureWnd->maximumSize(), free);  // never sized by the mouse yet
    press();
    EXPECT_EQ(g_textureWnd->maximumSize(), g_textureWnd->trackingSize());
    g_textureWnd->showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(g_textureWnd->maximumSize(), free);
    g_textureWnd->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(g_textureWnd->maximumSize(), g_textureWnd->trackingSize());
    EXPECT_EQ(g_textureWnd->view()->size(), QSize(512, 512));
}

TEST_F(ViewWindows, ThePageShowsTheBankAndTheFacePolygon) {
    // Bank 5 whose texel (u, v) holds red u and green v, so that each pixel tells which texel
    // it shows; rows are stored bottom up.
    std::filesystem::create_directories(folder.file("data/bankdatabase/emberstroke"));
    writeFile(folder.file("data/bankdatabase/emberstroke/k0005_uv.tga"),
              tgaFile(256, 256, 24, [](int column, int row) {
                  return std::array<uint8_t, 4>{0, uint8_t(255 - row), uint8_t(column), 255};
              }));
    g_textureWnd->setClientSize(512, 512);
    QApplication::processEvents();
    g_pipeline->setTextureFiltering(0);
    g_textureWnd->setTexture(5);
    renderTextureView();
    ASSERT_FALSE(g_textureWnd->needsRedraw());
    // The viewport keeps a one-pixel border: page pixel (x, y) is window pixel (x + 1, y + 1).
    // The texel it shows is (x, y) * 255 / 511, which the renderer keeps to 4 bits a channel:
    // red and green give u / 16 and v / 16.
    const auto texel = [](int x, int y) {
        const uint16_t p = pixelOf(g_textureWnd, x + 1, y + 1);
        return std::vector<int>{p >> 12, (p >> 7) & 15};
    };
    struct Case {
        int x, y, u, v;
    } cases[] = {
        {0, 0, 0, 0},         {509, 0, 254, 0},    {0, 509, 0, 254},    {509, 509, 254, 254},
        {399, 399, 199, 199}, {299, 149, 149, 74}, {100, 300, 49, 149},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texel(c.x, c.y), (std::vector<int>{c.u / 16, c.v / 16})) << c.x << "," << c.y;
    // The face's corners at twice their coordinates: 5 x 5 markers in the corner colours, the
    // edges in yellow.
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 20 - 2, 1 + 20), 0xF800);       // corner 0, red
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 200 + 2, 1 + 20 + 1), 0x07C0);  // corner 1, green
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 200, 1 + 200 + 2), 0x001F);     // corner 2, blue
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 20 - 2, 1 + 200 - 1), 0xFFC0);  // corner 3, yellow
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 100, 1 + 20), 0xFFE0);          // edge 0-1
    EXPECT_EQ(pixelOf(g_textureWnd, 1 + 20, 1 + 100), 0xFFE0);          // edge 3-0
    // Once drawn it waits for the next change.
    g_textureWnd->view()->repaint();
    EXPECT_FALSE(g_textureWnd->needsRedraw());
}

TEST_F(ViewWindows, ThePreviewCameraWalksTurnsAndJumps) {
    CpreviewChild& p = *g_previewWnd;
    const Cvector3 start = p.camera.position;
    // Left drag across: yaw -= dx in 2048ths of a turn.
    preview(HookMessage::lButtonDown, 100, 100, HookEvent::heldLeft);
    preview(HookMessage::mouseMove, 612, 100, HookEvent::heldLeft);
    EXPECT_NEAR(p.camera.angles.y, -kHalfPi, 1e-5);
    // Up and down: with Shift the eye rises, else it pitches.
    preview(HookMessage::mouseMove, 612, 110, HookEvent::heldLeft | HookEvent::heldShift);
    EXPECT_FLOAT_EQ(p.camera.position.y, start.y - 50);
    preview(HookMessage::mouseMove, 612, 120, HookEvent::heldLeft);
    EXPECT_FLOAT_EQ(p.pitch.x, -angleToRadians(10));
    preview(HookMessage::lButtonUp, 612, 120);
    // Right drag across: sideways along the heading (turned a quarter: along -z).
    p.camera.angles.y = 0;
    p.camera.position = start;
    preview(HookMessage::rButtonDown, 0, 0, HookEvent::heldRight);
    preview(HookMessage::mouseMove, 10, 0, HookEvent::heldRight);
    EXPECT_NEAR(p.camera.position.x, start.x + 50, 1e-3);
    preview(HookMessage::mouseMove, 10, 4, HookEvent::heldRight);  // back along the heading
    EXPECT_NEAR(p.camera.position.z, start.z - 20, 1e-3);
    preview(HookMessage::rButtonUp, 10, 4);
    preview(HookMessage::mouseMove, 300, 300, 0);  // no drag: nothing moves
    EXPECT_NEAR(p.camera.position.x, start.x + 50, 1e-3);
    // Up held for 100 ms walks 300 forward.
    p.camera.position = start;
    p.renderScene(100, CheldKeys{platform::kKeyUp});
    EXPECT_NEAR(p.camera.position.z, start.z + 300, 1e-3);
    p.renderScene(100, CheldKeys{platform::kKeyLeft});
    EXPECT_NEAR(p.camera.angles.y, 0.2f, 1e-6);
    // The frame acts on the keys handed to it, not on the key-state table.
    platform::setKeyHeld(platform::kKeyUp, true);
    p.renderScene(100, CheldKeys{});
    platform::setKeyHeld(platform::kKeyUp, false);
    EXPECT_NEAR(p.camera.position.z, start.z + 300, 1e-3);
    EXPECT_NEAR(p.camera.angles.y, 0.2f, 1e-6);
    // B: above the focus point.
    g_focusPoint = Cvector3(100, 0, 200);
    preview(HookMessage::keyDown, 0, 0, 0, keyForLetter('b'));
    EXPECT_EQ(p.camera.position, Cvector3(100, 256, 200));
    g_focusPoint = Cvector3();
}

TEST_F(ViewWindows, FMaximisesThePreviewAndNumpad6RestoresIt) {
    g_previewWnd->show();
    QApplication::processEvents();
    preview(HookMessage::keyDown, 0, 0, 0, keyForLetter('f'));
    QApplication::processEvents();
    EXPECT_TRUE(g_previewWnd->isMaximized());
    // The back buffer followed the larger view (as far as the display device allows).
    EXPECT_GT(g_previewWnd->clientWidth(), 640);
    EXPECT_GT(g_dd->width(), 640);
    preview(HookMessage::keyDown, 0, 0, 0, platform::kKeyNumpad0 + 6);
    QApplication::processEvents();
    EXPECT_FALSE(g_previewWnd->isMaximized());
    EXPECT_EQ(g_previewWnd->view()->size(), QSize(640, 480));
}

TEST_F(ViewWindows, ThePreviewShowsFogUntilTheRoomIsLit) {
    platform::setTextContextFactory(view_fixture::makeRecorder);
    g_previewWnd->show();
    QApplication::processEvents();
    // Shown: exposed, so marked for the next frame (which the editor's own frames may already
    // have drawn).
    testing_support::processEventsUntil(
        [] { return g_previewWnd->needsRedraw() || !g_previewWnd->view()->image().isNull(); });
    g_previewWnd->setRedraw();
    g_previewWnd->render(16);
    EXPECT_FALSE(g_previewWnd->needsRedraw());
    Ccolour fog;
    g_pipeline->getFogColour(fog);
    const uint16_t fogPixel = uint16_t((fog.r >> 3) << 11 | (fog.g >> 2) << 5 | (fog.b >> 3));
    EXPECT_EQ(pixelOf(g_previewWnd, 320, 240), fogPixel);
    EXPECT_EQ(pixelOf(g_previewWnd, 639, 479), fogPixel);
    EXPECT_EQ(view_fixture::overlayTexts(), std::vector<std::string>{"[Preview] S:0 V:0"});
    EXPECT_EQ(view_fixture::g_overlay[0].x, 2);
    EXPECT_FALSE(view_fixture::g_overlay[0].opaque);

    // A Gouraud floor under a lamp, seen from above: its pixels are as bright as the light
    // the vertices received (the software renderer shades by brightness).
    g_scene.resetAll();
    CsceneInstance* floor = g_scene.newModelInstance(Cvector3(), CsceneObject::MODEL, "floor");
    CsceneModel* floorModel = instanceModel(floor);
    for (const Cvector3& c : {Cvector3(-512, 0, -512), Cvector3(-512, 0, 512),
                              Cvector3(512, 0, 512), Cvector3(512, 0, -512)})
        floorModel->addVertex(c);
    floorModel->mesh.faces[0] =
        Cface::makeQuad(kFaceGouraud, makeColour(128, 128, 128), 0, 1, 2, 3);
    floorModel->mesh.faceCount = 1;
    CsceneInstance* lamp = g_scene.newModelInstance(Cvector3(0, 1000, 0), CsceneObject::LIGHT);
    g_previewWnd->camera.position = Cvector3(0, 1000, 0);
    g_previewWnd->pitch = Cvector3(-kHalfPi, 0, 0);  // looking straight down
    const auto litCentre = [&](float power) {
        instanceLight(lamp)->setColour(power, power, power);
        g_scene.computeLighting(0, 1);
        g_previewWnd->setRedraw();
        g_previewWnd->render(0);
        return pixelOf(g_previewWnd, 320, 240);
    };
    const uint16_t ambient = litCentre(0), lit = litCentre(16);
    ASSERT_EQ(g_scene.lightingMesh.faceCount, 1);
    EXPECT_NE(ambient, fogPixel);
    EXPECT_GT(g_scene.lightingMesh.vertices[0].colour.g, 98);  // more than the ambient light
    EXPECT_GT(lit & 0x1F, ambient & 0x1F) << std::hex << lit << " " << ambient;  // blue
    EXPECT_EQ(view_fixture::overlayTexts(), std::vector<std::string>{"[Preview] S:1 V:4"});
    platform::setTextContextFactory(nullptr);
}

// A room of plain faces (no Gouraud among them, as auto-tiled blocks are) lit as the user does
// it: the powers set on the "Lampe" page, then "Ray cast" or "Radiosit\xe9". The Preview shows the
// light: brighter under the lamp as the powers rise, darker toward the far ends, and the
// radiosity's bounce where it adds to the ray cast.
TEST_F(ViewWindows, ALitRoomShowsItsLightInThePreview) {
    g_scene.resetAll();
    // A floor strip 8192 long and 512 wide with a wall across each end, a lamp 2048 above the
    // middle; the Preview looks straight down on it from 6000 up.
    Cmesh room;
    for (int i = -8; i < 8; ++i) {
        const float x = 512.0f * float(i);
        lighting_test::addQuad(room,
                               {{x, 0, -256}, {x, 0, 256}, {x + 512, 0, 256}, {x + 512, 0, -256}});
    }
    for (const float x : {-4096.0f, 4096.0f}) {
        Cvector3 c[4] = {{x, 0, -256}, {x, 2048, -256}, {x, 2048, 256}, {x, 0, 256}};
        if (x > 0) std::swap(c[1], c[3]);
        lighting_test::addQuad(room, c);
    }
    lighting_test::addModel(g_scene, room);
    CsceneInstance* lamp = lighting_test::addLamp(g_scene, {0, 2048, 0});
    g_previewWnd->camera.position = Cvector3(0, 6000, 0);
    g_previewWnd->pitch = Cvector3(-kHalfPi, 0, 0);

    g_scene.current = lamp;
    g_mainFrame->runCommand(ID_MODULE_PROPERTIES);
    g_propSheet->selectTab(CmodelerPropSheet::light);
    QSlider* red = g_propSheet->page(CmodelerPropSheet::light)->findChild<QSlider*>("Rouge");
    ASSERT_TRUE(red);
    // Green of the Preview at a column of the middle row: under the lamp, or at the far ends.
    const auto lit = [&](int mode) {
        g_mainFrame->runCommand(mode == 0 ? ID_MODULE_RAYCAST : ID_MODULE_RADIOSITY);
        g_previewWnd->render(0);
        std::vector<int> greens;
        for (int x = 0; x < 640; ++x) greens.push_back((pixelOf(g_previewWnd, x, 240) >> 5) & 63);
        return greens;
    };
    std::vector<std::vector<int>> runs;  // at powers 0, 16 and 255
    for (const int power : {0, 16, 255}) {
        red->setValue(power);  // with Sync, all three powers
        ASSERT_EQ(instanceLight(lamp)->blue, float(power));
        runs.push_back(lit(0));
    }
    // The strip's middle lies under the lamp at column 320, its ends near columns 16 and 624.
    const int under = 320, end = 24;
    EXPECT_LT(runs[0][under], runs[1][under]);
    EXPECT_LT(runs[1][under], runs[2][under]);
    EXPECT_LT(runs[1][end], runs[1][under]);  // falling off
    // The ambient light alone is the same everywhere.
    for (int x = end; x < 640 - end; ++x) EXPECT_EQ(runs[0][x], runs[0][under]) << x;

    // Radiosity adds what the walls pass on to the floor's ends, and takes nothing away.
    red->setValue(16);
    const std::vector<int> direct = lit(0), bounced = lit(1);
    for (int x = 0; x < 640; ++x) EXPECT_GE(bounced[size_t(x)], direct[size_t(x)]) << x;
    EXPECT_GT(bounced[16], direct[16]);
    EXPECT_GT(bounced[624], direct[624]);
}

TEST_F(ViewWindows, CtrlWIsTheModelersKeyNotAWindowClose) {
    // The child windows' own menus must not take the editors' Ctrl+letter keys.
    g_mainFrame->mdiArea()->setActiveSubWindow(g_modelerWnd);
    g_modelerWnd->view()->setFocus();
    QTest::keyClick(g_modelerWnd->view(), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(g_modelerWnd->isVisible());
}
