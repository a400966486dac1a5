// The modeler mode driven through the input hook, with frames drawn between events by the
// engine's software renderer, as the Modeler window draws them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editor/Dialogs.h"
#include "editor/InputState.h"
#include "editor/ModelerMode.h"
#include "editor/ModelerPages.h"
#include "editor/RoomMode.h"
#include "engine/Camera.h"
#include "foundation/Angle.h"
#include "foundation/Plane.h"
#include "foundation/Random.h"
#include "platform/HeadlessUi.h"
#include "platform/KeyCodes.h"
#include "scene/ModelerDrawing.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneModel.h"
#include "scene/TextureWindowLink.h"
#include "tests/editor/ModeInputBuilder.h"
#include "tests/editor/ViewFixture.h"

using platform::keyForLetter;
using namespace view_fixture;

namespace {

// The view: straight down from 640 above the model's anchor, one unit a pixel on the work
// plane: model point (x, 0, z) at screen (320 + x, 240 - z).
constexpr float kEye = 640.0f;
constexpr int kFontHeight = 16;

struct ScriptedHooks : CsceneHost, CobjectDeletionWatcher, CtextureWindowLink {
    void refreshPages(PageGroup group) override { generalRefreshes += group == PageGroup::general; }
    void returnToRoomMode() override { g_curMode = &g_roomMode; }
    void objectDeleted(const CsceneObject& object) override {
        g_roomMode.objectDeleted(object);
        g_modelerMode.objectDeleted(object);
    }
    void showBank(int bank) override { shownBanks.push_back(bank); }
    int bank() override { return 12; }
    // Installs these as the scene's host and watchers, or the silent ones again.
    void install(bool on) {
        ScriptedHooks* hooks = on ? this : nullptr;
        g_scene.setHost(hooks);
        g_scene.setObjectDeletionWatcher(hooks);
        g_scene.setTextureWindowLink(hooks);
    }
    int generalRefreshes = 0;
    std::vector<int> shownBanks;
};

struct ScriptedDialogs : CeditorDialogs {
    bool faceSelect(CfaceSelectDlg& dialog) override {
        if (faces.empty()) return false;
        dialog = faces.front();
        faces.pop_front();
        return true;
    }
    bool bankRemap(CbankRemapDlg& dialog) override {
        if (remaps.empty()) return false;
        dialog = remaps.front();
        remaps.pop_front();
        return true;
    }
    std::deque<CfaceSelectDlg> faces;
    std::deque<CbankRemapDlg> remaps;
};

class ModelerMode : public ::testing::Test {
protected:
    void SetUp() override {
        copyLamp(folder);
        hooks.install(true);
        g_modelerMode.dialogs.set(&dialogs);
        platform::setTextContextFactory(makeRecorder);
        ASSERT_EQ(initEngine(), 1);
        g_scene.resetAll();
        g_roomMode.reset();
        g_modelerMode.reset();
        g_mouseButtons = g_leftButtonDown = 0;
        g_shiftHeld = g_ctrlHeld = 0;
        randomReset();
        // A square of four vertices on the work plane, two triangles over it sharing 0-2, and
        // four vertices 32 above it.
        crate = g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "crate");
        model = instanceModel(crate);
        const Cvector3 points[] = {{-64, 0, -64},  {64, 0, -64},  {64, 0, 64},  {-64, 0, 64},
                                   {-64, 32, -64}, {64, 32, -64}, {64, 32, 64}, {-64, 32, 64}};
        for (const Cvector3& p : points) model->addVertex(p);
        model->mesh.faces[0] = Cface::makeTriangle(0, Ccolour(), 0, 2, 1);
        model->mesh.faces[1] = Cface::makeTriangle(0, Ccolour(), 0, 3, 2);
        model->mesh.faceCount = 2;
        g_scene.current = crate;
        g_curMode = &g_roomMode;
        send(HookMessage::rButtonDblClk, 10, 10);
        ASSERT_EQ(g_curMode, &g_modelerMode);
        g_editorCamera.reset();
        g_editorCamera.type = Ccamera::TOP;
        g_editorCamera.pan = Cvector3(0, 0, -kEye);
        g_hotVertexBlink = g_selectedFaceBlink = 0;
        frame();
    }
    void TearDown() override {
        for (int key : {platform::kKeyShift, platform::kKeyControl}) keyUp(key);
        stopEngine();
        g_modelerMode.reset();
        g_curMode = nullptr;
        platform::setTextContextFactory(nullptr);
        g_modelerMode.dialogs.set(nullptr);
        hooks.install(false);
        g_editorCamera.reset();
        g_editorCamera.type = Ccamera::USER;
    }

    // The mouse over a point of the work plane, and a frame that finds what lies under it.
    static void hover(float x, float z) {
        send(HookMessage::mouseMove, 320 + int(std::lround(x)), 240 - int(std::lround(z)));
        frame();
    }
    static void click(float x, float z) {
        hover(x, z);
        send(HookMessage::lButtonDown, 320 + int(std::lround(x)), 240 - int(std::lround(z)));
        send(HookMessage::lButtonUp, 320 + int(std::lround(x)), 240 - int(std::lround(z)));
    }
    // A left drag, each move seen again after the frame that moved the cursor, and the frame
    // after the release.
    static void drag(float x0, float z0, float x1, float z1) {
        hover(x0, z0);
        send(HookMessage::lButtonDown, 320 + int(std::lround(x0)), 240 - int(std::lround(z0)));
        hover(x1, z1);
        send(HookMessage::mouseMove, 320 + int(std::lround(x1)), 240 - int(std::lround(z1)));
        send(HookMessage::lButtonUp, 320 + int(std::lround(x1)), 240 - int(std::lround(z1)));
        frame();
    }
    static void withKeys(const std::vector<int>& keys, const std::function<void()>& action) {
        for (int key : keys) keyDown(key);
        action();
        for (int key : keys) keyUp(key);
    }
    std::vector<std::vector<int>> faces() const {
        std::vector<std::vector<int>> out;
        for (int f = 0; f < model->mesh.faceCount; ++f) {
            const Cface& face = model->mesh.faces[f];
            out.emplace_back(face.index, face.index + face.cornerCount);
        }
        return out;
    }
    static std::vector<int> selection() {
        return {g_vertexSelection, g_vertexSelection + g_vertexSelectionCount};
    }
    // The tool lines of the last overlay: black on the tool colour, below the view's name.
    static std::vector<std::string> toolLines() {
        std::vector<std::string> lines;
        for (const platform::RecordedText& t : g_overlay)
            if (t.opaque && t.y >= 3 * kFontHeight + 5 && t.r == 0 && t.g == 0 && t.b == 0)
                lines.push_back(t.text);
        return lines;
    }

    testing_support::TempFolder folder;
    platform::ScopedHeadlessUi ui;
    ScriptedHooks hooks;
    ScriptedDialogs dialogs;
    CsceneInstance* crate = nullptr;
    CsceneModel* model = nullptr;
};

// --- Building and editing, as a new user would

TEST_F(ModelerMode, InsertClicksAddVerticesAndBackspaceUndoesAndRedoes) {
    withKeys({platform::kKeyInsert}, [] { click(40, -20); });
    ASSERT_EQ(model->mesh.vertexCount, 9);
    EXPECT_EQ(model->vertexPosition(8), Cvector3(40, 0, -20));
    EXPECT_EQ(g_undoValid, 1);
    keyDown(platform::kKeyBack);
    EXPECT_EQ(model->mesh.vertexCount, 8);
    keyDown(platform::kKeyBack);
    EXPECT_EQ(model->mesh.vertexCount, 9);

    // With Z the cursor snaps to the grid step, with Ctrl the vertex goes to the anchor.
    keyDown(keyForLetter('z'));
    EXPECT_EQ(g_modelerMode.snap, 1);
    withKeys({platform::kKeyInsert}, [] { click(20, -17); });
    EXPECT_EQ(model->vertexPosition(9), Cvector3(32, 0, -32));
    model->anchor = Cvector3(1, 2, 3);
    withKeys({platform::kKeyControl, keyForLetter('q')}, [] { click(0, 0); });
    EXPECT_EQ(model->vertexPosition(10), Cvector3(1, 2, 3));
}

TEST_F(ModelerMode, ShiftClicksBuildATriangleOnReleaseAndAQuadAtTheFourthVertex) {
    model->mesh.faceCount = 0;
    keyDown(platform::kKeyShift);
    for (auto [x, z] : {std::pair{-64, -64}, {64, -64}, {64, 64}}) click(float(x), float(z));
    EXPECT_EQ(model->collectedCount, 3);
    keyUp(platform::kKeyShift);
    ASSERT_EQ(model->mesh.faceCount, 1);
    EXPECT_EQ(model->collectedCount, 0);
    // Seen from above, the face turns up whatever the click order.
    EXPECT_GT(faceNormal(model->mesh.faces[0], model->mesh.vertices.data()).y, 0.99f);
    withKeys({platform::kKeyShift}, [] {
        for (auto [x, z] : {std::pair{-64, -64}, {64, -64}, {64, 64}, {-64, 64}})
            click(float(x), float(z));
    });
    ASSERT_EQ(model->mesh.faceCount, 2);
    EXPECT_EQ(model->mesh.faces[1].cornerCount, 4);
    // Two collected, then Shift released: the collection only empties.
    withKeys({platform::kKeyShift}, [] {
        click(-64, -64);
        click(64, -64);
    });
    EXPECT_EQ(model->mesh.faceCount, 2);
    EXPECT_EQ(model->collectedCount, 0);
}

TEST_F(ModelerMode, CtrlDragMovesAVertexAndWPicksAndVWithXExtrudes) {
    withKeys({platform::kKeyControl}, [] { drag(64, 64, 80, 100); });
    EXPECT_EQ(model->vertexPosition(2), Cvector3(80, 0, 100));
    EXPECT_EQ(model->draggedVertex, -1);

    // W-clicks pick; with Shift the hot vertex is unpicked; the right button empties the picks.
    withKeys({keyForLetter('w')}, [] {
        click(-64, -64);
        click(64, -64);
        click(-64, 64);
    });
    EXPECT_EQ(selection(), (std::vector<int>{0, 1, 3}));
    withKeys({keyForLetter('w'), platform::kKeyShift}, [] { click(64, -64); });
    EXPECT_EQ(selection(), (std::vector<int>{0, 3}));

    // X and V: the drag begins with a copy of the picks, joined to them by walls.
    const int faceCount = model->mesh.faceCount;
    withKeys({keyForLetter('x'), keyForLetter('v')}, [] { drag(-64, -64, -64, -64); });
    EXPECT_EQ(model->mesh.vertexCount, 10);
    EXPECT_EQ(model->mesh.faceCount, faceCount + 4);
    EXPECT_EQ(selection(), (std::vector<int>{8, 9}));

    withKeys({keyForLetter('w')}, [] {
        hover(0, 0);
        send(HookMessage::rButtonDown, 320, 240);
        send(HookMessage::rButtonUp, 320, 240);
    });
    EXPECT_TRUE(selection().empty());
}

TEST_F(ModelerMode, TurnEdgeTakesTwoClicksAndAClickOffAVertexStartsAgain) {
    keyDown(keyForLetter('s'));
    click(-64, -64);
    EXPECT_EQ(g_modelerMode.pickCounter, 1);
    click(0, 30);  // no vertex: the count starts again
    EXPECT_EQ(g_modelerMode.pickCounter, 0);
    click(-64, -64);
    click(64, 64);
    keyUp(keyForLetter('s'));
    // The diagonal 0-2 became 1-3.
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{1, 0, 3}, {3, 2, 1}}));
    EXPECT_EQ(g_modelerMode.pickCounter, 0);
    keyDown(platform::kKeyBack);
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{0, 2, 1}, {0, 3, 2}}));
}

// A held key repeats as more presses flagged as repeats (the key filter keeps the repeated
// releases away): the two-pick tools keep their first pick through them.
TEST_F(ModelerMode, TwoPickToolsKeepTheirFirstPickThroughTheirKeysRepeats) {
    constexpr uint32_t kRepeat = 1u | 1u << 30;
    const auto repeat = [](int key) {
        engineWndProc(nullptr, {HookMessage::keyDown, 0, 0, key, kRepeat});
    };
    // The picks are the ends of the diagonal the two triangles share.
    for (int key : {keyForLetter('f'), keyForLetter('s'), platform::kKey0 + 4}) {
        SCOPED_TRACE(key);
        const auto before = faces();
        keyDown(key);
        repeat(key);
        click(-64, -64);
        EXPECT_EQ(g_modelerMode.pickCounter, 1);
        for (int i = 0; i < 3; ++i) repeat(key);
        click(64, 64);
        EXPECT_EQ(g_modelerMode.pickCounter, 0);
        EXPECT_NE(faces(), before);  // divided, turned or merged
        keyUp(key);
        keyDown(platform::kKeyBack);
        EXPECT_EQ(faces(), before);
    }
}

// The cursor follows the mouse in the frames; a release that comes before the frame that saw
// the last move still takes the vertex to the release point.
TEST_F(ModelerMode, ADraggedVertexEndsAtTheReleasePoint) {
    withKeys({platform::kKeyControl}, [] {
        hover(64, 64);
        send(HookMessage::lButtonDown, 320 + 64, 240 - 64);
        send(HookMessage::mouseMove, 320 + 80, 240 - 100);
        send(HookMessage::lButtonUp, 320 + 80, 240 - 100);
    });
    EXPECT_EQ(model->draggedVertex, 2);  // until the frame has seen the release point
    frame();
    EXPECT_EQ(model->vertexPosition(2), Cvector3(80, 0, 100));
    EXPECT_EQ(model->draggedVertex, -1);
    // A move before that frame ends the drag where the cursor was.
    withKeys({platform::kKeyControl}, [] {
        hover(80, 100);
        send(HookMessage::lButtonDown, 320 + 80, 240 - 100);
        send(HookMessage::mouseMove, 320 + 70, 240 - 90);
        send(HookMessage::lButtonUp, 320 + 70, 240 - 90);
    });
    send(HookMessage::mouseMove, 320, 240);
    EXPECT_EQ(model->draggedVertex, -1);
    frame();
    EXPECT_EQ(model->vertexPosition(2), Cvector3(80, 0, 100));
}

TEST_F(ModelerMode, DeleteRemovesTheFaceUnderTheMouse) {
    // Face 0 lies over the lower right half of the square.
    withKeys({platform::kKeyDelete}, [] { click(30, -30); });
    EXPECT_EQ(faces(), (std::vector<std::vector<int>>{{0, 3, 2}}));
    // Over a picked vertex the picks go instead; Shift deletes the vertex under the mouse.
    g_vertexSelection[0] = 3;
    g_vertexSelectionCount = 1;
    withKeys({platform::kKeyDelete}, [] { click(-64, 64); });
    EXPECT_EQ(model->mesh.faceCount, 1);
    EXPECT_TRUE(selection().empty());
    withKeys({platform::kKeyDelete, platform::kKeyShift}, [] { click(-64, 64); });
    EXPECT_EQ(model->mesh.vertexCount, 7);
    EXPECT_EQ(model->mesh.faceCount, 0);
}

// --- Clicks: one tool a click, by precedence

TEST_F(ModelerMode, AClickRunsTheFirstArmedToolAndSavesTheUndoWhenItEdits) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        float x, z;  // where the click goes
        int undo;    // whether it saved the undo copy
        std::function<bool(const CsceneModel&)> ran;
    } cases[] = {
        {"place axis before project and delete",
         {keyForLetter('b'), keyForLetter('t'), platform::kKeyDelete},
         30,
         -30,
         1,
         [](const CsceneModel& m) { return m.anchor == Cvector3(30, 0, -30); }},
        {"place axis with Ctrl falls through to the next tool: delete, with Ctrl the picks",
         {keyForLetter('b'), platform::kKeyControl, platform::kKeyDelete},
         30,
         -30,
         1,
         [](const CsceneModel& m) { return m.mesh.vertexCount == 8 && m.anchor == Cvector3(); }},
        {"colour with no face under the mouse: nothing, no undo",
         {keyForLetter('e')},
         200,
         200,
         0,
         [](const CsceneModel& m) { return m.mesh.faces[0].colour == Ccolour(); }},
        {"weld before rotate: no drag begins",
         {keyForLetter('d'), keyForLetter('x')},
         30,
         -30,
         1,
         [](const CsceneModel& m) { return m.draggedVertex == -1; }},
        {"the scale tool saves once, at the first click",
         {keyForLetter('c')},
         200,
         200,
         1,
         [](const CsceneModel&) { return true; }},
        {"select with nothing under the mouse still saves",
         {keyForLetter('w')},
         30,
         -30,
         1,
         [](const CsceneModel&) { return selection().empty(); }},
        {"no tool: nothing", {}, 30, -30, 0, [](const CsceneModel&) { return true; }},
    };
    for (const Case& c : cases) {
        g_undoValid = 0;
        model->anchor = Cvector3();
        withKeys(c.keys, [&] { click(c.x, c.z); });
        EXPECT_EQ(g_undoValid, c.undo) << c.name;
        EXPECT_TRUE(c.ran(*model)) << c.name;
    }

    // C held for two drags saves once; released and pressed again, it saves again.
    g_vertexSelection[0] = 2;
    g_vertexSelectionCount = 1;
    keyDown(keyForLetter('c'));
    drag(64, 64, 64, 40);
    const Cvector3 once = model->vertexPosition(2);
    EXPECT_NE(once, Cvector3(64, 0, 64));
    g_undoValid = 0;
    drag(64, 64, 64, 40);
    EXPECT_EQ(g_undoValid, 0);
    keyUp(keyForLetter('c'));
    withKeys({keyForLetter('c')}, [] { click(0, 0); });
    EXPECT_EQ(g_undoValid, 1);
}

TEST_F(ModelerMode, AttributeAndColourToolsSetOrPickThePagesWords) {
    sidePage().setAttributes(0x2000 | 0x4);
    sidePage().setFlags(1);
    sidePage().mode = 0;
    withKeys({keyForLetter('r')}, [] { click(30, -30); });
    EXPECT_EQ(model->mesh.faces[0].attributes, 0x2004u);
    EXPECT_EQ(model->mesh.faces[0].flags, 1);
    // Only "Textured" checked, in each mode; the flag word is replaced in every mode.
    const struct {
        int mode;
        uint32_t attributes;
    } modes[] = {{0, 0x1}, {1, 0x2005}, {2, 0x2004}};
    for (const auto& m : modes) {
        model->mesh.faces[0].attributes = 0x2005;
        model->mesh.faces[0].flags = 2;
        sidePage().setAttributes(0x1);
        sidePage().setFlags(1);
        sidePage().mode = m.mode;
        withKeys({keyForLetter('r')}, [] { click(30, -30); });
        EXPECT_EQ(model->mesh.faces[0].attributes, m.attributes) << m.mode;
        EXPECT_EQ(model->mesh.faces[0].flags, 1) << m.mode;
    }
    sidePage().mode = 0;
    model->mesh.faces[1].attributes = 0x8 | 0x200;
    withKeys({keyForLetter('r'), platform::kKeyShift}, [] { click(-30, 30); });
    EXPECT_EQ(sidePage().getAttributes(), 0x8u);  // no box for 0x200
    EXPECT_EQ(sidePage().getFlags(), 0);

    colourPage().setColor(Ccolour{0xC0, 0xC0, 0xFF, 0x40});
    EXPECT_EQ((std::vector<int>{colourPage().blue, colourPage().green, colourPage().red,
                                colourPage().alpha}),
              (std::vector<int>{24, 24, 31, 8}));
    withKeys({keyForLetter('e')}, [] { click(30, -30); });
    EXPECT_EQ(model->mesh.faces[0].colour, (Ccolour{0xC0, 0xC0, 0xF8, 0x40}));
}

// --- Keys

TEST_F(ModelerMode, KeysSetTheGridTheViewTheBoxAndRunOneShotCommands) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // pressed in order, then released
        std::function<bool()> check;
    } cases[] = {
        {"G cycles the grid style",
         {keyForLetter('g')},
         [] { return g_modelerMode.gridStyle == 2; }},
        {"H cycles the vertex display",
         {keyForLetter('h')},
         [] { return g_modelerMode.vertexDisplay == 0; }},
        {"Y hides the neighbours",
         {keyForLetter('y')},
         [] { return g_modelerMode.showNeighbours == 0; }},
        {"F1 front view on axis 1",
         {platform::keyForFunction(1)},
         [this] { return g_editorCamera.type == Ccamera::FRONT && model->viewAxis == 1; }},
        {"F2 left view on axis 2",
         {platform::keyForFunction(2)},
         [this] { return g_editorCamera.type == Ccamera::LEFT && model->viewAxis == 2; }},
        {"F3 top view on axis 0",
         {platform::keyForFunction(3)},
         [this] { return g_editorCamera.type == Ccamera::TOP && model->viewAxis == 0; }},
        {"F4 user view",
         {platform::keyForFunction(4)},
         [] { return g_editorCamera.type == Ccamera::USER; }},
        {"keypad minus doubles the step",
         {platform::kKeySubtract},
         [this] { return model->gridStep == 64; }},
        {"keypad plus halves it again",
         {platform::kKeyAdd},
         [this] { return model->gridStep == 32; }},
        {"keypad star grows the grid",
         {platform::kKeyMultiply},
         [this] { return model->gridExtent == 288; }},
        {"PageUp lifts the work plane",
         {platform::kKeyPageUp},
         [this] { return model->pivot == Cvector3(0, 1, 0); }},
        {"Ctrl+J widens the box",
         {platform::kKeyControl, keyForLetter('j')},
         [this] { return model->boxMaximum.x == 2 && model->boxCorners[1].x == 2; }},
        {"J alone does nothing", {keyForLetter('j')}, [this] { return model->boxMaximum.x == 2; }},
        {"Shift+Left turns the work frame",
         {platform::kKeyShift, platform::kKeyLeft},
         [this] { return std::fabs(model->workNormal().x + 1) < 1e-6; }},
        {"N turns the face under the mouse over",
         {keyForLetter('n')},
         [this] { return model->mesh.faces[0].index[0] == 1; }},
        {"Space fans the picks",
         {platform::kKeySpace},
         [this] { return model->mesh.faceCount == 3 && g_vertexSelectionCount == 0; }},
    };
    const int refreshes = hooks.generalRefreshes;
    hover(30, -30);  // over face 0
    for (const Case& c : cases) {
        if (std::string(c.name) == "Space fans the picks") {
            g_vertexSelectionCount = 0;
            for (int v : {4, 5, 6}) g_vertexSelection[g_vertexSelectionCount++] = v;
        }
        ModeInputBuilder held;
        for (int key : c.keys) {
            // Shift and Ctrl reach the hook, which records them; the mode takes the others, with
            // the modifiers held so far.
            if (key == platform::kKeyShift || key == platform::kKeyControl) {
                keyDown(key);
                if (key == platform::kKeyShift) held.shift();
                if (key == platform::kKeyControl) held.ctrl();
            } else {
                EXPECT_EQ(g_modelerMode.onKeyDown(key, 0, held), 1) << c.name;
            }
        }
        for (int key : c.keys) keyUp(key);
        EXPECT_TRUE(c.check()) << c.name;
    }
    EXPECT_EQ(hooks.generalRefreshes - refreshes, 4);  // G, the two steps, Ctrl+J
    // Shift and Ctrl are left to the input hook, which records them.
    EXPECT_EQ(g_modelerMode.onKeyDown(platform::kKeyShift, 0, modeInput()), 0);
    EXPECT_EQ(g_modelerMode.onKeyDown(platform::kKeyEscape, 0, modeInput()), 0);

    // Ctrl+U six times from the default box: -7; the seventh -8, and no further.
    keyDown(platform::kKeyControl);
    std::vector<float> minimum;
    for (int i = 0; i < 8; ++i) {
        keyDown(keyForLetter('u'));
        minimum.push_back(model->boxMinimum.x);
    }
    EXPECT_EQ(minimum, (std::vector<float>{-2, -3, -4, -5, -6, -7, -8, -8}));
    keyDown(platform::kKeyShift);
    for (int i = 0; i < 9; ++i) keyDown(keyForLetter('u'));
    EXPECT_EQ(model->boxMinimum.x, -1);
    keyUp(platform::kKeyShift);
    keyUp(platform::kKeyControl);
}

TEST_F(ModelerMode, ToolsArmWhileTheirKeyIsHeld) {
    struct Tool {
        int key;
        int32_t CmodelerMode::*field;
    } tools[] = {
        {platform::kKeyInsert, &CmodelerMode::addVertex},
        {keyForLetter('q'), &CmodelerMode::addVertex},
        {keyForLetter('w'), &CmodelerMode::select},
        {keyForLetter('x'), &CmodelerMode::rotate},
        {keyForLetter('c'), &CmodelerMode::scale},
        {keyForLetter('v'), &CmodelerMode::extrude},
        {keyForLetter('d'), &CmodelerMode::weld},
        {platform::kKeyDelete, &CmodelerMode::deleteTool},
        {keyForLetter('t'), &CmodelerMode::project},
        {keyForLetter('a'), &CmodelerMode::constraint},
        {keyForLetter('s'), &CmodelerMode::turnEdge},
        {keyForLetter('f'), &CmodelerMode::divide},
        {platform::kKeyReturn, &CmodelerMode::cube},
        {keyForLetter('b'), &CmodelerMode::placeAxis},
        {keyForLetter('p'), &CmodelerMode::applyTexture},
        {keyForLetter('e'), &CmodelerMode::colour},
        {keyForLetter('r'), &CmodelerMode::attributes},
        {platform::kKeyDecimal, &CmodelerMode::volumeTexture},
        {platform::kKey0 + 1, &CmodelerMode::lock1},
        {platform::kKey0 + 2, &CmodelerMode::lock2},
        {platform::kKey0 + 4, &CmodelerMode::quadize},
        {platform::kKey0 + 5, &CmodelerMode::triangulate},
    };
    for (const Tool& tool : tools) {
        keyDown(tool.key);
        EXPECT_EQ(g_modelerMode.*tool.field, 1) << tool.key;
        EXPECT_EQ(g_modelerMode.onKeyUp(tool.key), 1) << tool.key;
        EXPECT_EQ(g_modelerMode.*tool.field, 0) << tool.key;
    }
    // C arms the pending undo once; the Modeler window's deactivation disarms everything.
    keyDown(keyForLetter('c'));
    EXPECT_EQ(g_modelerMode.scaleUndoPending, 1);
    keyDown(keyForLetter('x'));
    g_modelerMode.clearTools();
    EXPECT_EQ(g_modelerMode.scale + g_modelerMode.rotate + g_modelerMode.scaleUndoPending, 0);
    EXPECT_EQ(g_modelerMode.gridStyle, 1);
}

TEST_F(ModelerMode, WithoutAModelEveryKeyIsSwallowedAndNothingIsWritten) {
    g_scene.current = g_scene.newModelInstance(Cvector3(), CsceneObject::LIGHT, "+1");
    for (int key : {int(platform::kKeyShift), keyForLetter('g'), int(platform::kKeyEscape)})
        EXPECT_EQ(g_modelerMode.onKeyDown(key, 0, modeInput()), 1);
    EXPECT_EQ(g_shiftHeld, 0);
    EXPECT_EQ(g_modelerMode.gridStyle, 1);
    frame();
    EXPECT_TRUE(g_overlay.empty());
    click(0, 0);
    // The right double click still returns to the room.
    send(HookMessage::rButtonDblClk, 10, 10);
    EXPECT_EQ(g_curMode, &g_roomMode);
}

// --- Mouse movement

// The mode acts on the input it is handed, whatever the hook's record says: a right drag turns the
// model with Shift in the value, and pans the camera without it.
TEST_F(ModelerMode, AMoveActsOnTheInputHandedWithItNotOnTheRecord) {
    struct Case {
        int32_t recordShift;
        bool valueShift;
        bool turnsModel;
    } cases[] = {{0, true, true}, {1, false, false}};
    for (const Case& c : cases) {
        model->rotation = Cvector3();
        g_editorCamera.pan = Cvector3(0, 0, -kEye);
        g_shiftHeld = c.recordShift;
        g_modelerMode.onMouseMove(modeInput().buttons(kMouseRight).moved(0, 8).shift(c.valueShift));
        EXPECT_EQ(model->rotation.x == angleToRadians(8), c.turnsModel) << c.recordShift;
        EXPECT_EQ(g_editorCamera.pan.z == -kEye - 40, !c.turnsModel) << c.recordShift;
    }
    g_shiftHeld = 0;
}

TEST_F(ModelerMode, DragsScaleTurnOrMoveTheCamera) {
    struct Scale {
        int d;
        float factor;
    } scales[] = {{-300, 0.8f}, {-10, 0.95f}, {0, 1.0f}, {50, 1.2f}, {300, 1.2f}};
    for (const Scale& s : scales) EXPECT_FLOAT_EQ(CmodelerMode::scaleFactor(s.d), s.factor) << s.d;

    // A left drag with no tool turns the user camera; ties go to the vertical movement.
    g_editorCamera.type = Ccamera::USER;
    g_modelerMode.onMouseMove(modeInput().buttons(kMouseLeft).moved(10, -10));
    EXPECT_FLOAT_EQ(g_editorCamera.angles.x, angleToRadians(-10));
    // A right drag pans: sideways lifts the look point, vertical moves the eye.
    g_modelerMode.onMouseMove(modeInput().buttons(kMouseRight).moved(4, 2));
    EXPECT_EQ(g_editorCamera.pan.y, 20);
    g_modelerMode.onMouseMove(modeInput().buttons(kMouseRight).moved(3, -3));
    EXPECT_EQ(g_editorCamera.pan.z, -kEye + 15);
    // With Shift the right drag turns the model's own placement.
    g_modelerMode.onMouseMove(modeInput().buttons(kMouseRight).moved(0, 8).shift());
    EXPECT_FLOAT_EQ(model->rotation.x, angleToRadians(8));

    // Three notches of the wheel: 96 nearer.
    const float z = g_editorCamera.pan.z;
    send(HookMessage::mouseWheel, 0, 0, 360);
    EXPECT_EQ(g_editorCamera.pan.z, z + 96);
}

// --- Double clicks, dialogs, leaving

TEST_F(ModelerMode, DoubleClicksPickTheConnectedPartAndLeaveModelEditing) {
    model->mesh.faces[2] = Cface::makeTriangle(0, Ccolour(), 4, 5, 6);
    model->mesh.faceCount = 3;
    hover(30, -30);
    send(HookMessage::lButtonDblClk, 350, 270);
    EXPECT_EQ(selection(), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(g_undoValid, 0);

    model->anchor = Cvector3(10, 0, 0);
    send(HookMessage::rButtonDblClk, 10, 10);
    EXPECT_EQ(g_curMode, &g_roomMode);
    EXPECT_EQ(g_focusPoint, Cvector3(10, 256, 0));
}

TEST_F(ModelerMode, F11SelectsAFaceAndShowsItsTextureAndRefusesAFaceTooFar) {
    dialogs.faces.push_back({99, false, true});
    keyDown(platform::keyForFunction(11));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("2 faces"), std::string::npos) << ui.boxes[0].text;
    EXPECT_EQ(model->textureWindowFace, -1);

    g_vertexSelection[0] = 7;
    g_vertexSelectionCount = 1;
    dialogs.faces.push_back({1, true, true});
    keyDown(platform::keyForFunction(11));
    EXPECT_EQ(model->selectedFace, 1);
    // The face-based picks replace the selection: what they gathered before, then this face.
    EXPECT_EQ(selection(), (std::vector<int>{0, 3, 2}));
    EXPECT_EQ(model->textureWindowFace, 1);
    const Cface& face = model->mesh.faces[1];
    EXPECT_EQ(face.attributes, 0x25u);
    EXPECT_EQ(face.texture, 12);  // the Texture window's bank
    EXPECT_EQ(face.uv[2][0], 120);
    EXPECT_EQ(hooks.shownBanks, std::vector<int>{12});
    EXPECT_EQ(g_undoValid, 1);

    // F12: the faces of one bank take another, with no undo copy.
    g_undoValid = 0;
    dialogs.remaps.push_back({12, 40});
    keyDown(platform::keyForFunction(12));
    EXPECT_EQ(face.texture, 40);
    EXPECT_EQ(g_undoValid, 0);
}

TEST_F(ModelerMode, TheUndoNeverReachesAnotherModelAndANewSceneEndsModelEditing) {
    withKeys({platform::kKeyInsert}, [] { click(10, 10); });
    ASSERT_EQ(g_undoValid, 1);
    CsceneInstance* other = g_scene.newModelInstance(Cvector3(), CsceneObject::MODEL, "other");
    g_scene.current = other;
    keyDown(platform::kKeyBack);
    EXPECT_EQ(instanceModel(other)->mesh.vertexCount, 0);
    EXPECT_EQ(model->mesh.vertexCount, 9);

    g_scene.current = crate;
    withKeys({platform::kKeyInsert}, [] { click(10, 10); });
    g_scene.clearGenerated();
    EXPECT_EQ(g_curMode, &g_roomMode);
    EXPECT_EQ(g_undoValid, 0);
}

// --- Drawing

TEST_F(ModelerMode, TheOverlayNamesTheModelTheFaceTheVertexTheViewAndTheTools) {
    model->mesh.faces[0].attributes = kFaceTextured | kFaceGouraud | kFaceReflection;
    model->mesh.faces[0].texture = 3;
    hover(62, -62);  // over face 0 and near vertex 1
    frame();
    ASSERT_GE(g_overlay.size(), 6u);
    EXPECT_EQ(g_overlay[0].text, "[Modeler] S:2 V:8 TEX(3) GOUR REFL ");
    EXPECT_EQ(g_overlay[0].y, 2);
    EXPECT_EQ(g_overlay[1].text, "side #0 vertex #1 ");
    EXPECT_EQ(g_overlay[1].y, kFontHeight + 3);
    EXPECT_EQ(g_overlay[5].text, "TOP view");
    EXPECT_EQ(g_overlay[5].y, 2 * kFontHeight + 4);
    EXPECT_TRUE(g_overlay[5].opaque);

    struct Case {
        std::vector<int> keys;
        std::vector<std::string> lines;
    } cases[] = {
        {{}, {}},
        {{keyForLetter('w')}, {"SELECT"}},
        {{keyForLetter('w'), platform::kKeyShift}, {"UNSELECT"}},
        {{platform::kKeyShift}, {"SIDE"}},
        {{platform::kKeyShift, keyForLetter('s')}, {"TURN EDGE"}},
        {{platform::kKeyControl}, {"TRANS"}},
        {{platform::kKeyControl, keyForLetter('v'), keyForLetter('s')},
         {"TRANS", "EXTRUDE", "TURN EDGE"}},
        {{keyForLetter('x'), platform::kKeyShift}, {"ROTATE", "CLONE"}},
        {{keyForLetter('c'), platform::kKey0 + 1}, {"1D SCALE"}},
        {{platform::kKeyInsert, platform::kKeyShift, keyForLetter('w')},
         {"ADD VERTEX", "SIDE", "SELECT"}},
        {{platform::kKeyReturn, keyForLetter('a'), keyForLetter('t'), keyForLetter('d')},
         {"CUBE", "CONSTRAINT ROT", "PROJECT VERTEX", "WELD"}},
        {{platform::kKeyDelete}, {"DEL SIDE"}},
        {{keyForLetter('b'), platform::kKeyControl}, {"TRANS"}},
        {{keyForLetter('e'), platform::kKeyShift}, {"PICK COLOR"}},
        {{platform::kKeyDecimal, keyForLetter('r')}, {"APPLY VOLUME TEXTURE"}},
        {{platform::kKey0 + 4}, {"QUADIZE"}},
    };
    for (const Case& c : cases) {
        for (int key : c.keys) keyDown(key);
        frame();
        EXPECT_EQ(toolLines(), c.lines) << (c.lines.empty() ? "" : c.lines[0]);
        for (int key : c.keys) keyUp(key);
    }
    // Tool lines start below the view's name, one line apart.
    withKeys({platform::kKeyInsert, platform::kKeyShift}, [] { frame(); });
    std::vector<int> ys;
    for (const platform::RecordedText& t : g_overlay)
        if (t.opaque && t.y >= 3 * kFontHeight + 5) ys.push_back(t.y);
    EXPECT_EQ(ys, (std::vector<int>{3 * kFontHeight + 5, 4 * kFontHeight + 6}));

    // "DEL ???" with neither a picked hot vertex nor a face under the mouse.
    hover(200, 200);
    withKeys({platform::kKeyDelete}, [] { frame(); });
    EXPECT_EQ(toolLines(), std::vector<std::string>{"DEL ???"});
}

TEST_F(ModelerMode, TheFrameDrawsTheModelItsGridAndTheHotVertex) {
    g_modelerMode.gridStyle = 0;
    hover(64, -64);
    EXPECT_EQ(model->hotVertex, 1);
    // The model's faces are drawn over the grey background (in their colour, black).
    EXPECT_EQ(pixel(320 + 20, 240 + 20), 0x0000);
    EXPECT_EQ(pixel(320 + 100, 240 - 100), 0x8410);
    // A grid line at work z = 32: row 208; at x = 96 (off the model) it shows the minor colour.
    EXPECT_EQ(pixel(320 + 96 + 1, 240 - 32), 0xA514);
    // The cursor's guides cross under the mouse.
    EXPECT_EQ(pixel(320 + 100, 240 + 64), 0xFFC0);
}

}  // namespace
