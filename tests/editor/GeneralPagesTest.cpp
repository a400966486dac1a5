// The general pages' values and handlers, without a window, over a scene with a crate model and
// a light.
#include <gtest/gtest.h>

#include <array>

#include "editor/GeneralPages.h"
#include "editor/ModelerMode.h"
#include "editor/ModelerPages.h"
#include "engine/Camera.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/engine/RecordingRenderer.h"

namespace {

// Each test begins with the crate as the current instance, so the pages find a model to work on.
// Making the lamp current gives the case of an instance without a model, and a null current that
// of no selection.
class GeneralPages : public ::testing::Test {
protected:
    void SetUp() override {
        g_scene.resetAll();
        g_modelerMode.reset();
        crate = g_scene.newModelInstance(Cvector3(100, 256, -50), CsceneObject::MODEL, "crate");
        lamp = g_scene.newModelInstance(Cvector3(0, 700, 0), CsceneObject::LIGHT, "lamp");
        g_scene.current = crate;
    }
    // The camera test nulls the current camera pointer and moves the editor camera; both are put
    // back for the tests that follow.
    void TearDown() override {
        g_scene.resetAll();
        g_curCamera = &g_editorCamera;
        g_editorCamera.reset();
    }
    CsceneModel& model() { return *instanceModel(crate); }
    CsceneLight& light() { return *instanceLight(lamp); }

    CsceneInstance* crate = nullptr;
    CsceneInstance* lamp = nullptr;
};

// With sync on, the change of the moved colour is added to the other two. Blue going from 30 to 25
// is a change of -5, so green 20 becomes 15 and red 4 stops at 0 instead of reaching -1. Alpha
// takes no part: it stays at 5 when a colour moves, and moving it leaves the colours alone.
TEST(ColourPage, SyncMovesTheOtherColoursBySameAmountWithinRange) {
    struct Case {
        std::array<int, 4> start;  // R, G, B, A
        int sync, channel, value;
        std::array<int, 4> expected;
    } cases[] = {
        {{30, 10, 0, 5}, 1, CPropModelerColor::R, 31, {31, 11, 1, 5}},
        {{31, 11, 1, 5}, 1, CPropModelerColor::R, 0, {0, 0, 0, 5}},
        {{4, 20, 30, 5}, 1, CPropModelerColor::B, 25, {0, 15, 25, 5}},
        {{4, 20, 30, 5}, 1, CPropModelerColor::A, 31, {4, 20, 30, 31}},
        {{4, 20, 30, 5}, 0, CPropModelerColor::G, 31, {4, 31, 30, 5}},
    };
    for (const Case& c : cases) {
        CPropModelerColor page;
        for (int i = 0; i < 4; ++i) page.channel(i) = c.start[size_t(i)];
        page.sync = c.sync;
        page.move(c.channel, c.value);
        EXPECT_EQ((std::array<int, 4>{page.red, page.green, page.blue, page.alpha}), c.expected)
            << c.channel << " to " << c.value;
    }
}

// The page keeps only some of the bits it is given: all ones come back as 0x35BD for the
// attributes and 0x3 for the flags. The loaded callback runs once for each whole value set, here
// three times.
TEST(SidePage, AttributesAndFlagsAreKeptApart) {
    CPropModelerSide page;
    int loads = 0;
    page.loaded = [&] { ++loads; };
    page.setFlags(0x2);
    page.setAttributes(0xFFFFFFFF);
    EXPECT_EQ(page.getAttributes(), 0x35BDu);
    EXPECT_EQ(page.getFlags(), 0x2);
    page.setFlags(-1);
    EXPECT_EQ(page.getFlags(), 0x3);
    EXPECT_EQ(page.getAttributes(), 0x35BDu);
    EXPECT_EQ(loads, 3);
    // Clicks change one box each and are not loads.
    page.setAttributeBox(0x1, false);
    page.setAttributeBox(0x200, true);  // no such box
    page.setFlagBox(0x2, false);
    EXPECT_EQ(page.getAttributes(), 0x35BCu);
    EXPECT_EQ(page.getFlags(), 0x1);
    EXPECT_EQ(loads, 3);
}

// The camera stores radians and the page shows degrees: 1.5707964 becomes 90 and -0.5 becomes
// -28.6479. text() keeps six significant digits, without trailing zeros, and goes over to an
// exponent for a number too large for that.
TEST_F(GeneralPages, CameraShowsEyeAndDegrees) {
    CPropModelerCamera page;
    g_curCamera = nullptr;
    page.refresh();
    EXPECT_EQ(page.degrees[0], 0.0f);
    g_editorCamera.position = Cvector3(1.5f, -2, 3);
    g_editorCamera.angles = Cvector3(1.5707964f, -0.5f, 0);
    g_curCamera = &g_editorCamera;
    page.refresh();
    EXPECT_EQ(CPropModelerCamera::text(page.position[0]), "1.5");
    EXPECT_EQ(CPropModelerCamera::text(page.position[1]), "-2");
    EXPECT_EQ(CPropModelerCamera::text(page.degrees[0]), "90");
    EXPECT_EQ(CPropModelerCamera::text(page.degrees[1]), "-28.6479");
    EXPECT_EQ(CPropModelerCamera::text(page.degrees[2]), "0");
    EXPECT_EQ(CPropModelerCamera::text(123456789.0f), "1.23457e+08");
}

// The page shows whole positions while the model keeps floats. A spin starts from the position
// shown: the y maximum 2.7 counts as 2, so one step up gives 3, not 3.7. A step that would leave
// the range returns false and the position stays.
TEST_F(GeneralPages, DimensionSpinsChangeTheBoxWithinTheirRanges) {
    CPropModelerDimension page;
    model().boxMinimum = Cvector3(-1, -3, -8);
    model().boxMaximum = Cvector3(8, 2.7f, 20);
    page.refresh();
    EXPECT_EQ(page.position(2, true), 8);  // held in the spin's range
    struct Case {
        int axis;
        bool maximum;
        int delta;
        bool changed;
        int position;
    } cases[] = {
        {0, true, 1, false, 8},  // the maximum at 8 moved up leaves the box
        {0, true, -1, true, 7},    {0, false, -1, true, -2},  // a minimum's "up" from -1
        {2, false, -1, false, -8}, {1, true, 1, true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page.spin(c.axis, c.maximum, c.delta), c.changed) << c.axis;
        EXPECT_EQ(page.position(c.axis, c.maximum), c.position) << c.axis;
    }
    EXPECT_EQ(model().boxMinimum, Cvector3(-2, -3, -8));
    // The z maximum is still 20 although the page shows 8: holding a value in range for display
    // does not write it to the model.
    EXPECT_EQ(model().boxMaximum, Cvector3(7, 3, 20));
    // The corners follow the box.
    EXPECT_EQ(model().boxCorners[3], Cvector3(-2, -3, -8));

    // Typing gives an absolute value, not a step: 0 is refused as an x minimum, while -5 goes
    // straight to the model.
    EXPECT_FALSE(page.type(0, false, 0));
    EXPECT_TRUE(page.type(0, false, -5));
    EXPECT_EQ(model().boxMinimum.x, -5.0f);

    // No model: nothing moves.
    g_scene.current = lamp;
    EXPECT_FALSE(page.spin(0, false, -1));
    EXPECT_EQ(page.position(0, false), -5);
}

// Turns are kept in radians on the instance and repeated on its model: +1 on axis 1 gives
// 1.5707964, and -1 on axis 2 the same with a minus sign.
TEST_F(GeneralPages, QuarterTurnsAndActivationFollowTheCurrentInstance) {
    CPropModelerDimension page;
    page.quarterTurn(1, 1);
    page.quarterTurn(2, -1);
    EXPECT_EQ(crate->rotation, Cvector3(0, 1.5707964f, -1.5707964f));
    EXPECT_EQ(model().rotation, crate->rotation);
    g_focusPoint = Cvector3();
    page.activate();
    EXPECT_EQ(g_focusPoint, crate->position);
    // With nothing selected both calls must return without touching an instance, and the focus
    // stays where it was.
    g_scene.current = nullptr;
    page.quarterTurn(0, 1);
    page.activate();
    EXPECT_EQ(g_focusPoint, crate->position);
}

// Style and snap are written to the modeler, but the step belongs to the current model: 32 for the
// fresh crate, then 64, 32 and 16 as it is doubled once and halved twice.
TEST_F(GeneralPages, GridPageSetsTheModelersGridAndTheModelsStep) {
    CPropModelerGrid page;
    g_modelerMode.gridStyle = 1;
    g_modelerMode.snap = 1;
    page.refresh();
    EXPECT_EQ(page.style, CPropModelerGrid::points);
    EXPECT_EQ(page.snap, 1);
    EXPECT_EQ(page.step, 32);
    for (int style : {CPropModelerGrid::lines, CPropModelerGrid::none, CPropModelerGrid::points}) {
        page.setStyle(style);
        EXPECT_EQ(g_modelerMode.gridStyle, style);
    }
    page.setSnap(0);
    EXPECT_EQ(g_modelerMode.snap, 0);
    page.doubleStep();
    EXPECT_EQ(page.step, 64);
    page.halveStep();
    page.halveStep();
    EXPECT_EQ(page.step, 16);
    EXPECT_EQ(model().gridStep, 16);
    model().anchor = model().pivot = Cvector3(8, 8, 8);
    page.resetAnchor();
    EXPECT_EQ(model().anchor, Cvector3());
    EXPECT_EQ(model().pivot, Cvector3());
    // Without a model the step shown stays and nothing happens.
    g_scene.current = lamp;
    page.doubleStep();
    page.refresh();
    EXPECT_EQ(page.step, 16);
}

// The bars show whole powers up to 255, so 20.9 appears as 20 and 300 as 255. The page is enabled
// only while a light is current.
TEST_F(GeneralPages, LightBarsSetThePowers) {
    CPropModelerLight page;
    page.refresh();
    EXPECT_FALSE(page.enabled);
    g_scene.current = lamp;
    light().setColour(10, 20.9f, 300);
    page.refresh();
    EXPECT_TRUE(page.enabled);
    EXPECT_EQ((std::array<int, 3>{page.power[0], page.power[1], page.power[2]}),
              (std::array<int, 3>{10, 20, 255}));
    struct Case {
        int sync, index, value;
        std::array<float, 3> powers;  // red, green, blue as stored
    } cases[] = {
        {0, 2, 40, {10, 20, 40}},  // "Bleu:" alone: the third power
        {0, 0, 5, {5, 20, 40}},    // "Rouge:": the first
        {1, 1, 99, {99, 99, 99}},
    };
    // After the first move the light holds 20 for green, the whole number shown, not the 20.9 it
    // was given. Sync here sets all the powers to one value instead of shifting them as the colour
    // page does: 5, 20 and 40 become 99.
    for (const Case& c : cases) {
        page.sync = c.sync;
        page.move(c.index, c.value);
        EXPECT_EQ((std::array<float, 3>{light().red, light().green, light().blue}), c.powers)
            << c.index;
    }
    g_scene.current = crate;
    page.refresh();
    EXPECT_FALSE(page.enabled);
}

// Dithering and filtering are live only where the renderer has them; fog everywhere.
TEST_F(GeneralPages, RenderingBoxesAreLiveWhereTheRendererHasTheSwitch) {
    using Render = CPropModelerRender;
    EXPECT_TRUE(Render::live(Render::dithering));  // no renderer: every box only flips
    struct Case {
        const char* what;
        int frontToBack;  // 1: the software renderer's order, 0: the hardware one's
        std::array<bool, 3> live;
    } cases[] = {
        {"software", 1, {false, false, true}},
        {"hardware", 0, {true, true, true}},
    };
    for (const Case& c : cases) {
        // live() is handed no renderer, so the one constructed here is what it asks. It is
        // destroyed at the end of each pass, before the next case makes its own.
        testing_support::RecordingRenderer renderer(c.frontToBack);
        EXPECT_EQ((std::array<bool, 3>{Render::live(Render::dithering),
                                       Render::live(Render::filtering), Render::live(Render::fog)}),
                  c.live)
            << c.what;
    }
}

// Without a renderer a flip changes the box only. Once there is one, activate() replaces the boxes
// with its switches, so the fog box set to 1 before goes back to 0; after that each flip changes
// box and renderer together.
TEST_F(GeneralPages, RenderingBoxesShowAndFlipTheRenderersSwitches) {
    CPropModelerRender page;
    page.flip(CPropModelerRender::fog);  // no renderer: the box alone
    EXPECT_EQ(page.box[CPropModelerRender::fog], 1);
    testing_support::RecordingRenderer renderer;
    renderer.setTextureFiltering(1);
    page.activate();
    EXPECT_EQ((std::array<int, 3>{page.box[0], page.box[1], page.box[2]}),
              (std::array<int, 3>{0, 1, 0}));
    page.flip(CPropModelerRender::dithering);
    page.flip(CPropModelerRender::filtering);
    page.flip(CPropModelerRender::fog);
    EXPECT_EQ(
        (std::array<int, 3>{renderer.dither(), renderer.textureFiltering(), renderer.fogEnable()}),
        (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ((std::array<int, 3>{page.box[0], page.box[1], page.box[2]}),
              (std::array<int, 3>{1, 0, 1}));
}

}  // namespace
