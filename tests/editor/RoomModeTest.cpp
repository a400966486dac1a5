// The room mode driven through the input hook, with frames drawn between events by the engine's
// software renderer, as the Modeler window draws them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "editor/ChildWindows.h"
#include "editor/CommandIds.h"
#include "editor/Dialogs.h"
#include "editor/EditorApp.h"
#include "editor/Engine.h"
#include "editor/InputHook.h"
#include "editor/InputState.h"
#include "editor/MainFrame.h"
#include "editor/ModelerMode.h"
#include "editor/RoomMode.h"
#include "editor/RoomPalette.h"
#include "editor/VoiceLink.h"
#include "engine/Camera.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "foundation/Angle.h"
#include "platform/Clock.h"
#include "platform/HeadlessUi.h"
#include "platform/KeyCodes.h"
#include "platform/TextContext.h"
#include "scene/ObjectDeletionWatcher.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/editor/ModeInputBuilder.h"
#include "tests/editor/ViewFixture.h"
#include "tests/support/TestFiles.h"

using platform::keyForLetter;
using testing_support::TempFolder;
using namespace view_fixture;

namespace {

// The view the tests look through: straight down from 7080 above the view centre, 640 x 480
// with a focal length of 640, so that on the plane y = 0 one cell of 512 spans 46.28 pixels.
constexpr float kEyeHeight = 7080.0f;

// The answers of the editor's dialogs, scripted.
struct ScriptedHooks : CsceneHost, CobjectDeletionWatcher {
    bool askNewObject(const std::vector<std::string>& names, ObjectNameChoice& choice) override {
        offered = names;
        if (newObjectAnswers.empty()) return false;
        choice = newObjectAnswers.front();
        newObjectAnswers.pop_front();
        return true;
    }
    void objectDeleted(const CsceneObject& object) override { g_roomMode.objectDeleted(object); }
    void refreshPages(PageGroup group) override { generalRefreshes += group == PageGroup::general; }

    std::deque<ObjectNameChoice> newObjectAnswers;
    std::vector<std::string> offered;
    int generalRefreshes = 0;

    // Installs these as the scene's host and watchers, or the silent ones again.
    void install(bool on) {
        ScriptedHooks* hooks = on ? this : nullptr;
        g_scene.setHost(hooks);
        g_scene.setObjectDeletionWatcher(hooks);
    }
};

std::deque<DeleteChoice> g_deleteAnswers;
int g_deleteAsked = 0;

struct ScriptedDeleteChoice : CeditorDialogs {
    bool deleteChoice(CdeleteChoiceDlg& dialog) override {
        ++g_deleteAsked;
        if (g_deleteAnswers.empty()) return false;
        dialog.choice = g_deleteAnswers.front();
        g_deleteAnswers.pop_front();
        return dialog.choice != DeleteChoice::cancel;
    }
} g_scriptedDeleteChoice;

class RoomMode : public ::testing::Test {
protected:
    void SetUp() override {
        copyLamp(folder);
        hooks.install(true);
        g_roomMode.dialogs.set(&g_scriptedDeleteChoice);
        platform::setTextContextFactory(makeRecorder);
        g_deleteAnswers.clear();
        g_deleteAsked = 0;
        ASSERT_EQ(initEngine(), 1);
        g_scene.resetAll();
        g_roomMode.reset();
        g_curMode = &g_roomMode;
        g_mouseButtons = g_leftButtonDown = 0;
        g_roomMode.lightBlink = g_roomMode.cursorBlink = 0;
        g_editorCamera.reset();
        g_editorCamera.type = Ccamera::TOP;
        g_editorCamera.pan = Cvector3(0, 0, -kEyeHeight);
    }
    void TearDown() override {
        stopEngine();
        g_roomMode.reset();
        g_curMode = nullptr;
        platform::setTextContextFactory(nullptr);
        g_roomMode.dialogs.set(nullptr);
        hooks.install(false);
        g_editorCamera.reset();
        g_editorCamera.type = Ccamera::USER;
    }

    // The screen point over a world point of the plane y = 0 in the test's view.
    static int screenX(float x) {
        const Cvector3 c = g_roomMode.viewCentre;
        return 320 + int(std::lround((x - c.x) * 640.0f / (c.y + kEyeHeight)));
    }
    static int screenY(float z) {
        const Cvector3 c = g_roomMode.viewCentre;
        return 240 - int(std::lround((z - c.z) * 640.0f / (c.y + kEyeHeight)));
    }
    // The mouse over a world point, and a frame that moves the cursor there.
    void hover(float x, float z) {
        send(HookMessage::mouseMove, screenX(x), screenY(z));
        frame();
    }
    void click(float x, float z) {
        hover(x, z);
        send(HookMessage::lButtonDown, screenX(x), screenY(z));
        send(HookMessage::lButtonUp, screenX(x), screenY(z));
    }
    void drag(float x0, float z0, float x1, float z1) {
        hover(x0, z0);
        send(HookMessage::lButtonDown, screenX(x0), screenY(z0));
        hover(x1, z1);
        send(HookMessage::lButtonUp, screenX(x1), screenY(z1));
    }

    static int32_t flagsAt(float x, float y, float z) {
        const CcellCoord c = Cscene::worldToCell(x, y, z);
        return g_scene.cellAt(c).flags;
    }
    static int countInstances() {
        int n = 0;
        for (const CsceneInstance* i = g_scene.instances; i; i = i->next) ++n;
        return n;
    }
    // A named model with the lamp's faces, placed at a point of the plane (256 above it).
    static CsceneInstance* placeCrate(float x, float z, const char* name = "crate") {
        CsceneInstance* instance =
            g_scene.newModelInstance(Cvector3(x, 256, z), CsceneObject::MODEL, name);
        instanceModel(instance)->mesh = *g_lampMesh;
        g_scene.current = instance;
        return instance;
    }
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    ScriptedHooks hooks;
};

// --- Placing, moving, deleting

TEST_F(RoomMode, ShiftClickPlacesANewObjectThenMoreInstancesOfIt) {
    keyDown(platform::kKeyShift);
    hooks.newObjectAnswers.push_back({"crate", ""});
    click(1024, 512);
    CsceneInstance* first = g_scene.current;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->position, Cvector3(1024, 256, 512));
    EXPECT_TRUE(first->object->hasName("crate"));
    EXPECT_EQ(g_roomMode.viewCentre, first->position);
    EXPECT_EQ(g_shiftHeld, 0);  // handed back by the dialog

    // The same name typed again, or chosen in the list, places the same object.
    keyDown(platform::kKeyShift);
    hooks.newObjectAnswers.push_back({"crate", ""});
    click(0, 0);
    keyDown(platform::kKeyShift);
    hooks.newObjectAnswers.push_back({"", "crate"});
    click(-512, 0);
    EXPECT_EQ(hooks.offered, std::vector<std::string>{"crate"});
    EXPECT_EQ(countInstances(), 3);
    EXPECT_EQ(g_scene.countInstancesOf(first->object), 3);
    EXPECT_EQ(g_scene.current->position, Cvector3(-512, 256, 0));
    EXPECT_EQ(g_scene.objects->next, nullptr);

    // Generated objects' prefixes are refused with a box; a cancelled dialog changes nothing.
    for (const char* reserved : {"!wall", "+lamp"}) {
        keyDown(platform::kKeyShift);
        hooks.newObjectAnswers.push_back({reserved, ""});
        click(512, 0);
    }
    keyDown(platform::kKeyShift);
    click(512, 0);
    EXPECT_EQ(countInstances(), 3);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(g_scene.findObject("!wall"), nullptr);
}

TEST_F(RoomMode, CtrlDragMovesTheCurrentInstanceAndCtrlShiftDragClonesIt) {
    CsceneInstance* crate = placeCrate(0, 0);
    keyDown(platform::kKeyControl);
    drag(0, 0, 1536, -512);
    EXPECT_EQ(crate->position, Cvector3(1536, 256, -512));
    EXPECT_EQ(g_scene.current, crate);

    keyDown(platform::kKeyShift);
    drag(1536, -512, 0, 1024);
    keyUp(platform::kKeyShift);
    CsceneInstance* clone = g_scene.current;
    ASSERT_NE(clone, crate);
    EXPECT_EQ(clone->object, crate->object);
    EXPECT_EQ(clone->position, Cvector3(0, 256, 1024));
    EXPECT_EQ(crate->position, Cvector3(1536, 256, -512));

    // Releasing Ctrl during the drag ends it without moving.
    hover(0, 1024);
    send(HookMessage::lButtonDown, screenX(0), screenY(1024));
    hover(2048, 0);
    keyUp(platform::kKeyControl);
    send(HookMessage::lButtonUp, screenX(2048), screenY(0));
    EXPECT_EQ(clone->position, Cvector3(0, 256, 1024));
}

TEST_F(RoomMode, DeleteRemovesTheInstanceOrTheObjectAndForgetsWhatWasHovered) {
    CsceneInstance* crate = placeCrate(0, 0);
    CsceneInstance* other = g_scene.newInstance(crate->object, 1024, 256, 0, Cvector3());
    hover(0, 0);
    ASSERT_EQ(g_roomMode.hoveredInstance(), crate);

    g_deleteAnswers = {DeleteChoice::cancel, DeleteChoice::instance};
    keyDown(platform::kKeyDelete);
    EXPECT_EQ(countInstances(), 2);
    keyDown(platform::kKeyDelete);
    EXPECT_EQ(countInstances(), 1);
    EXPECT_EQ(g_roomMode.hoveredInstance(), nullptr);
    // Picking now uses no freed instance: the one left is found by its distance to the ray.
    keyDown(keyForLetter('w'));
    click(1024, 0);
    keyUp(keyForLetter('w'));
    EXPECT_EQ(g_scene.current, other);

    // The texture source goes with its object.
    keyDown(keyForLetter('t'));
    click(1024, 0);
    keyUp(keyForLetter('t'));
    EXPECT_EQ(g_roomMode.textureSource, instanceModel(other));
    g_deleteAnswers = {DeleteChoice::object};
    keyDown(platform::kKeyDelete);
    EXPECT_EQ(g_scene.instances, nullptr);
    EXPECT_EQ(g_scene.objects, nullptr);
    EXPECT_EQ(g_roomMode.textureSource, nullptr);
    keyDown(keyForLetter('a'));
    click(0, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Selectionnez d'abord une texture avec la touche (T)");
    EXPECT_FALSE(g_roomMode.isToolActive(CroomMode::APPLY_TEXTURE));
    EXPECT_EQ(g_roomMode.dragActive, 0);

    // Blocks are not deleted by the key.
    keyDown(keyForLetter('d'));
    drag(0, 0, 0, 0);
    keyUp(keyForLetter('d'));
    const int asked = g_deleteAsked;
    keyDown(platform::kKeyDelete);
    EXPECT_EQ(g_deleteAsked, asked);
}

TEST_F(RoomMode, ANewSceneLeavesNoHoveredInstanceToPick) {
    placeCrate(0, 0);
    hover(0, 0);
    ASSERT_NE(g_roomMode.hovered, nullptr);
    // The crate is no generated object: the instances go without a word to the mode, and a
    // click may come before the next frame.
    g_scene.clearGenerated();
    keyDown(keyForLetter('w'));
    send(HookMessage::lButtonDown, screenX(0), screenY(0));
    send(HookMessage::lButtonUp, screenX(0), screenY(0));
    EXPECT_EQ(g_scene.current, nullptr);
    frame();
    EXPECT_EQ(g_roomMode.hovered, nullptr);
}

// --- Block ranges

TEST_F(RoomMode, SideRangesSetWallsOnTheEdgeAndFloorsEverywhere) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        int32_t ground[3][3];  // flags of the layer on the plane, by z then x
        int32_t above;         // of each edge cell of the layer above
        int32_t below;         // of every cell of the layer below
    } cases[] = {
        {"floor", {keyForLetter('d')}, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, 0, 0},
        {"wall", {keyForLetter('s')}, {{1, 1, 1}, {1, 0, 1}, {1, 1, 1}}, 0, 0},
        {"double wall",
         {platform::kKeyControl, keyForLetter('s')},
         {{1, 1, 1}, {1, 0, 1}, {1, 1, 1}},
         1,
         0},
        {"floor-ceiling",
         {platform::kKeyControl, keyForLetter('d')},
         {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}},
         0,
         4},
        {"room",
         {platform::kKeyControl, keyForLetter('s'), keyForLetter('d')},
         {{3, 3, 3}, {3, 2, 3}, {3, 3, 3}},
         5,
         4},
    };
    for (const Case& c : cases) {
        g_scene.resetAll();
        for (int key : c.keys) keyDown(key);
        drag(0, 0, 1024, 1024);
        for (int key : c.keys) keyUp(key);
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 3; ++i) {
                const float x = 512.0f * i, z = 512.0f * k;
                EXPECT_EQ(flagsAt(x, 0, z), c.ground[k][i]) << c.name << " " << i << "," << k;
                const bool edge = i != 1 || k != 1;
                EXPECT_EQ(flagsAt(x, 512, z), edge ? c.above : (c.above & ~1)) << c.name;
                EXPECT_EQ(flagsAt(x, -512, z), c.below) << c.name;
            }
        }
    }
    // One progress step a block, the bar removed after each range.
    ASSERT_EQ(ui.progress.size(), 5u);
    EXPECT_EQ(ui.progress[0].range, 9);
    EXPECT_EQ(ui.progress[0].steps, 9);
    EXPECT_EQ(ui.openProgressBars, 0);

    // Shift clears what Ctrl set: the room and its companions go.
    keyDown(platform::kKeyShift);
    keyDown(platform::kKeyControl);
    keyDown(keyForLetter('s'));
    keyDown(keyForLetter('d'));
    drag(0, 0, 1024, 1024);
    EXPECT_EQ(g_scene.instances, nullptr);
    keyUp(keyForLetter('s'));
    keyUp(keyForLetter('d'));
    EXPECT_FALSE(g_roomMode.isToolActive(CroomMode::SIDES));
}

TEST_F(RoomMode, ClearCubeRemovesBlocksAndBlocCopyFillsARange) {
    keyDown(keyForLetter('d'));
    drag(-512, 0, 1024, 0);
    keyUp(keyForLetter('d'));
    ASSERT_EQ(countInstances(), 4);
    keyDown(keyForLetter('e'));
    drag(0, 0, 512, 0);
    keyUp(keyForLetter('e'));
    EXPECT_EQ(flagsAt(-512, 0, 0), 2);
    EXPECT_EQ(flagsAt(0, 0, 0), 0);
    EXPECT_EQ(flagsAt(512, 0, 0), 0);
    EXPECT_EQ(flagsAt(1024, 0, 0), 2);
    EXPECT_EQ(countInstances(), 2);

    CsceneInstance* crate = placeCrate(0, 2048);
    crate->rotation = Cvector3(0, 1, 0);
    keyDown(keyForLetter('v'));
    drag(0, 1024, -1024, 1536);
    keyUp(keyForLetter('v'));
    // Three by two, 256 above the plane, turned as the crate.
    EXPECT_EQ(g_scene.countInstancesOf(crate->object), 7);
    EXPECT_EQ(g_scene.instances->position, Cvector3(0, 256, 1536));
    EXPECT_EQ(g_scene.instances->rotation, Cvector3(0, 1, 0));

    // A drag shorter than 10 everywhere copies once, at the start.
    keyDown(keyForLetter('v'));
    drag(-2048, -2048, -2048, -2048);
    EXPECT_EQ(g_scene.countInstancesOf(crate->object), 8);
    EXPECT_EQ(g_scene.instances->position, Cvector3(-2048, 256, -2048));
    // Releasing V during the drag ends it without copying.
    hover(-2048, -1024);
    send(HookMessage::lButtonDown, screenX(-2048), screenY(-1024));
    hover(0, -1024);
    keyUp(keyForLetter('v'));
    send(HookMessage::lButtonUp, screenX(0), screenY(-1024));
    EXPECT_EQ(g_scene.countInstancesOf(crate->object), 8);
}

TEST_F(RoomMode, RoomPaletteToolsLastUntilAnotherButton) {
    runRoomPaletteCommand(ID_ROOM_SET_FLOOR);
    drag(0, 0, 512, 0);
    drag(0, 512, 0, 512);
    EXPECT_EQ(flagsAt(0, 0, 0), 2);
    EXPECT_EQ(flagsAt(512, 0, 0), 2);
    EXPECT_EQ(flagsAt(0, 0, 512), 2);
    runRoomPaletteCommand(ID_ROOM_CLEAR_FLOOR);
    EXPECT_EQ(g_shiftHeld, 1);
    drag(0, 0, 512, 512);
    EXPECT_EQ(g_scene.instances, nullptr);
    runRoomPaletteCommand(ID_ROOM_CAMERA);
    EXPECT_FALSE(g_roomMode.anyTool());
    EXPECT_EQ(g_shiftHeld, 0);
    // The last side key released ends a palette side tool too.
    runRoomPaletteCommand(ID_ROOM_SET_WALL);
    keyDown(keyForLetter('s'));
    keyUp(keyForLetter('s'));
    EXPECT_FALSE(g_roomMode.isToolActive(CroomMode::SIDES));
    // In model editing the buttons do nothing.
    g_curMode = &g_modelerMode;
    runRoomPaletteCommand(ID_ROOM_MOVE_CUBE);
    EXPECT_EQ(g_ctrlHeld, 0);
}

// --- Lights, keys, the cursor

TEST_F(RoomMode, LightsAreNamedAfterTheClockAndNeverTwiceTheSame) {
    platform::setClock([] { return 70000u; });
    keyDown(keyForLetter('l'));
    click(512, 512);
    click(0, 0);
    keyUp(keyForLetter('l'));
    platform::setClock(nullptr);
    ASSERT_EQ(countInstances(), 2);
    CsceneInstance* second = g_scene.current;
    ASSERT_NE(instanceLight(second), nullptr);
    EXPECT_TRUE(second->object->hasName("+70001"));
    EXPECT_TRUE(second->next->object->hasName("+70000"));
    EXPECT_EQ(second->position, Cvector3(0, 256, 0));
    // The lamp is drawn for it, and the current light only every other frame.
    std::vector<const CsceneInstance*> under;
    for (int i = 0; i < 4; ++i) {
        hover(0, 0);
        under.push_back(g_roomMode.hovered);
    }
    EXPECT_EQ(under, (std::vector<const CsceneInstance*>{second, nullptr, second, nullptr}));
}

TEST_F(RoomMode, KeysTurnThePlaneTheCameraAndTheCurrentInstance) {
    CsceneInstance* crate = placeCrate(512, 0);
    hover(512, 0);
    // Tab turns the plane through the cursor: facing z, then x, then flat again.
    keyDown(platform::kKeyTab);
    EXPECT_EQ(g_roomMode.orientation, CroomMode::FACING_Z);
    EXPECT_EQ(g_roomMode.planeToWorld(Cvector3(0, 1, 0)).z, -1.0f);
    keyDown(platform::kKeyTab);
    EXPECT_EQ(g_roomMode.planePosition, Cvector3(512, 0, 0));
    keyDown(platform::kKeyTab);
    keyDown(platform::kKeyUp);
    EXPECT_EQ(g_roomMode.planePosition, Cvector3(0, 512, 0));
    keyDown(platform::kKeyDown);

    keyDown(platform::kKeyNumpad0 + 9);
    EXPECT_FLOAT_EQ(crate->rotation.x, kHalfPi);
    keyDown(platform::kKeyControl);
    keyDown(platform::kKeyNumpad0 + 1);
    keyUp(platform::kKeyControl);
    EXPECT_EQ(crate->position, Cvector3(512, 256, -2048));

    keyDown(keyForLetter('g'));
    EXPECT_EQ(g_roomMode.gridMode, 2);
    for (int i = 0; i < 3; ++i) keyDown(keyForLetter('g'));
    EXPECT_EQ(g_roomMode.gridMode, 1);

    keyDown(platform::keyForFunction(1));
    EXPECT_EQ(g_editorCamera.type, Ccamera::FRONT);
    EXPECT_EQ(instanceModel(crate)->viewAxis, 1);
    keyDown(platform::keyForFunction(4));
    EXPECT_EQ(g_editorCamera.type, Ccamera::USER);
    g_scene.current = nullptr;
    EXPECT_EQ(g_roomMode.onKeyDown(platform::keyForFunction(2), 0, modeInput()), 1);
    EXPECT_EQ(g_editorCamera.type, Ccamera::USER);
    // Shift+W on the last instance goes back to the first.
    CsceneInstance* newer = g_scene.newInstance(crate->object, 0, 256, 0, Cvector3());
    g_scene.current = crate;
    keyDown(platform::kKeyShift);
    keyDown(keyForLetter('w'));
    EXPECT_EQ(g_scene.current, newer);
    EXPECT_FALSE(g_roomMode.isToolActive(CroomMode::SELECT_SIDE));
    // Keys the mode does not take reach the hook.
    EXPECT_EQ(g_roomMode.onKeyDown(platform::kKeyEscape, 0, modeInput()), 0);
    EXPECT_EQ(g_roomMode.onKeyUp(keyForLetter('k')), 0);

    g_roomMode.onWheel(-2);
    EXPECT_EQ(g_editorCamera.pan.z, -kEyeHeight - 1024);
}

// Q renames the current model through the new-object dialog: the held left button is given up
// before the dialog (so that it starts no drag) and Shift is forgotten after it.
TEST_F(RoomMode, QRenamesTheCurrentModelWithTheHeldButtonAndShiftForgotten) {
    CsceneInstance* crate = placeCrate(512, 0);
    g_leftButtonDown = 1;
    g_mouseButtons = kMouseLeft | kMouseRight;
    g_shiftHeld = 1;
    hooks.newObjectAnswers.push_back({"barrel", ""});
    keyDown(keyForLetter('q'));
    EXPECT_EQ(g_leftButtonDown, 0);
    EXPECT_EQ(g_mouseButtons, kMouseRight);
    EXPECT_EQ(g_shiftHeld, 0);
    EXPECT_EQ(hooks.offered, std::vector<std::string>{"crate"});
    EXPECT_EQ(g_scene.current, crate);
    EXPECT_TRUE(crate->object->hasName("barrel"));
    g_mouseButtons = 0;
}

// A frame and a click act on the input handed with them, whatever the hook's record says: the
// cursor follows the value's mouse, and the value's Shift makes the hide tool show an instance.
TEST_F(RoomMode, AFrameAndAClickActOnTheInputHandedWithThemNotOnTheRecord) {
    CsceneInstance* crate = placeCrate(512, 0);
    crate->on = 0;
    send(HookMessage::mouseMove, screenX(0), screenY(0));
    g_roomMode.render(16, modeInput().at(screenX(1024), screenY(-512)));
    EXPECT_EQ(g_roomMode.cursor, Cvector3(1024, 0, -512));
    g_roomMode.setTool(CroomMode::HIDE, CroomMode::KEY);
    g_shiftHeld = 0;
    g_roomMode.onLButtonDown(modeInput().at(screenX(512), screenY(0)).shift());
    EXPECT_EQ(crate->on, 1);
    g_shiftHeld = 1;
    g_roomMode.onLButtonDown(modeInput().at(screenX(512), screenY(0)));
    EXPECT_EQ(crate->on, 0);
    g_shiftHeld = 0;
}

// The mode forgets held input only through the record it is handed, never the hook's directly:
// its reset forgets the modifiers, a Shift click gives up the button before the new-object
// dialog and forgets Shift after it.
TEST_F(RoomMode, TheModeForgetsHeldInputThroughTheRecordItIsHanded) {
    struct RecordedChanges final : CinputRecord {
        void clearModifiers() override { calls.push_back("clearModifiers"); }
        void clearShift() override { calls.push_back("clearShift"); }
        void releaseLeftButton() override { calls.push_back("releaseLeftButton"); }
        std::vector<std::string> calls;
    } record;
    CroomMode mode(g_modelerMode, record);
    EXPECT_EQ(record.calls, std::vector<std::string>{"clearModifiers"});
    g_shiftHeld = g_leftButtonDown = 1;
    hooks.newObjectAnswers.push_back({"crate", ""});
    mode.onLButtonDown(modeInput().shift());
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{"clearModifiers", "releaseLeftButton", "clearShift"}));
    EXPECT_EQ(std::pair(g_shiftHeld, g_leftButtonDown), std::pair(1, 1));
    EXPECT_NE(g_scene.current, nullptr);
    g_shiftHeld = g_leftButtonDown = 0;
}

TEST_F(RoomMode, RightDoubleClickEntersModelEditingOnAModelOnly) {
    CsceneInstance* crate = placeCrate(512, 0);
    crate->rotation = Cvector3(0, 0.5f, 0);
    send(HookMessage::rButtonDblClk, 10, 10);
    EXPECT_EQ(g_curMode, &g_modelerMode);
    EXPECT_EQ(instanceModel(crate)->rotation, crate->rotation);
    EXPECT_EQ(instanceModel(crate)->position, crate->position);
    g_curMode = &g_roomMode;
    g_scene.current = g_scene.newModelInstance(Cvector3(), CsceneObject::LIGHT, "+1");
    send(HookMessage::rButtonDblClk, 10, 10);
    EXPECT_EQ(g_curMode, &g_roomMode);
}

TEST_F(RoomMode, TheCursorSnapsToCellsAndStaysWithinThePlane) {
    struct Case {
        float x, z;
        int snapping;
        float cursorX, cursorZ;
    } cases[] = {
        {300, -300, 1, 512, -512},
        {-240, 200, 1, 0, 0},
        {300, -300, 0, 298.6875f, -298.6875f},
        {1e6f, -1e6f, 1, 16384, -16384},
        {1e6f, 0, 0, 16384, 0},
    };
    for (const Case& c : cases) {
        g_roomMode.snapping = c.snapping;
        hover(c.x, c.z);
        EXPECT_NEAR(g_roomMode.cursor.x, c.cursorX, 6) << c.x;
        EXPECT_NEAR(g_roomMode.cursor.z, c.cursorZ, 6) << c.z;
        EXPECT_EQ(g_roomMode.cursor.y, 0);
    }
}

TEST_F(RoomMode, ARayAlongThePlaneLeavesTheCursorWhereItWas) {
    // The start-up camera: its eye lies in the plane y = 0.
    g_editorCamera.reset();
    g_editorCamera.type = Ccamera::USER;
    g_editorCamera.pan = Cvector3(0, 0, -3540);
    g_roomMode.cursor = Cvector3(512, 0, 512);
    for (int y : {240, 100, 400}) {
        send(HookMessage::mouseMove, 100, y);
        frame();
        EXPECT_EQ(g_roomMode.cursor, Cvector3(512, 0, 512)) << y;
    }
    // Looking down, the plane behind the eye's horizon is not met either.
    g_editorCamera.pan = Cvector3(0, 1000, -3540);
    send(HookMessage::mouseMove, 320, 0);
    frame();
    EXPECT_TRUE(std::isfinite(g_roomMode.cursor.x) && std::isfinite(g_roomMode.cursor.z));
}

TEST_F(RoomMode, HideAndShowPickedInstances) {
    CsceneInstance* crate = placeCrate(0, 0);
    keyDown(keyForLetter('r'));
    click(0, 0);
    EXPECT_EQ(crate->on, 0);
    // A hidden instance is not drawn, so nothing is under the mouse...
    hover(0, 0);
    EXPECT_EQ(g_roomMode.hovered, nullptr);
    // ...until Shift shows the hidden ones.
    keyDown(platform::kKeyShift);
    click(0, 0);
    EXPECT_EQ(g_roomMode.hovered, crate);
    EXPECT_EQ(crate->on, 1);
}

// --- Drawing

// The phrase heard begins the top line, also while no room is loaded.
TEST_F(RoomMode, TheOverlayBeginsWithThePhraseHeard) {
    struct HeardLink : CvoiceLink {
        const char* lastText() override { return "tile vertically"; }
    } link;
    g_roomMode.voice.set(&link);
    frame();
    EXPECT_EQ(g_overlay[0].text, "<tile vertically>[Room]");
    placeCrate(1300, -600);
    hover(512, 1024);
    EXPECT_EQ(g_overlay[0].text.rfind("<tile vertically>[Room] Instance:(crate) ", 0), 0u)
        << g_overlay[0].text;
    g_roomMode.voice.set(nullptr);
}

TEST_F(RoomMode, TheOverlayNamesTheInstanceTheViewAndTheTool) {
    frame();
    EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"[Room]", "x", "y", "z", "TOP view"}));
    EXPECT_EQ(g_overlay[4].y, 16 + 3);
    EXPECT_EQ((std::vector<int>{g_overlay[4].r, g_overlay[4].g, g_overlay[4].b}),
              (std::vector<int>{64, 180, 230}));

    CsceneInstance* crate = placeCrate(1300, -600);
    hover(512, 1024);
    const int faces = instanceModel(crate)->mesh.faceCount;
    const int vertices = instanceModel(crate)->mesh.vertexCount;
    EXPECT_EQ(g_overlay[0].text, "<>[Room] Instance:(crate) 33,32,34 s:" + std::to_string(faces) +
                                     ",v:" + std::to_string(vertices) + " [2,-1]");
    EXPECT_EQ(g_overlay[0].x, 2);
    EXPECT_EQ(g_overlay[0].y, 2);
    EXPECT_FALSE(g_overlay[0].opaque);
    // Far off, the offset saturates and the instance is not drawn.
    crate->position = Cvector3(1e30f, 256, 0);
    frame();
    EXPECT_EQ(g_overlay[0].text, "<>[Room] Instance:(crate) 33,32,34 s:0,v:0 [2147483647,0]");

    struct Case {
        std::vector<int> keys;
        std::vector<std::string> lines;
    } cases[] = {
        {{}, {}},
        {{platform::kKeyShift}, {"ADD"}},
        {{platform::kKeyControl}, {"TRANS"}},
        {{platform::kKeyControl, platform::kKeyShift}, {"CLONE"}},
        {{keyForLetter('s'), keyForLetter('f')}, {"SET WALL", "SET CEILING"}},
        {{platform::kKeyControl, keyForLetter('d'), keyForLetter('s')},
         {"SET DOUBLE-WALL", "SET FLOOR-CEILING"}},
        {{platform::kKeyShift, keyForLetter('d')}, {"CLEAR FLOOR"}},
        {{platform::kKeyShift, keyForLetter('r')}, {"UNHIDE"}},
        {{keyForLetter('l'), keyForLetter('t')}, {"ADD LIGHT"}},
        {{keyForLetter('e'), keyForLetter('w')}, {"CLEAR CUBE"}},
        {{platform::kKeyControl, keyForLetter('w')}, {"SELECT CENTER"}},
        {{keyForLetter('v')}, {"BLOC COPY"}},
        {{keyForLetter('b')}, {"PLACE AXIS"}},
    };
    for (const Case& c : cases) {
        for (int key : c.keys) keyDown(key);
        frame();
        std::vector<std::string> lines;
        for (const platform::RecordedText& t : g_overlay)
            if (t.r == 230 && t.g == 180 && t.b == 64) lines.push_back(t.text);
        EXPECT_EQ(lines, c.lines) << (c.lines.empty() ? "" : c.lines[0]);
        for (int key : c.keys) keyUp(key);
    }
}

TEST_F(RoomMode, TheEmptyRoomShowsTheGridTheAxisCrossAndTheCursor) {
    // The view centre 7080 below the eye: a cell of 512 spans 640 * 512 / 7080 = 46.28 pixels.
    // The cursor at (512, 0, -512) puts its guide lines on column 320 + 46.28 and row
    // 240 + 46.28; its cube on frames when it blinks, centred on the grid point (512, 0, -512):
    // its top face's far edge (z = -768, y = 256, depth 6824) on row 240 + 72.03.
    hover(512, -512);
    EXPECT_EQ(g_roomMode.cursor, Cvector3(512, 0, -512));
    constexpr uint16_t kBackground = 0x8410, kYellow = 0xFFC0, kRed = 0xF800;
    EXPECT_EQ(pixel(366, 40), kYellow);
    EXPECT_EQ(pixel(600, 286), kYellow);
    EXPECT_EQ(pixel(370, 312), kRed);
    EXPECT_EQ(pixel(100, 100), kBackground);
    // Grid dots (mode 1) at the grid points off the lines: index 0 or a multiple of 8 on
    // either axis, of 4, and the others. (2048, 0, 512): x = 320 + 185.1, y = 240 - 46.3.
    EXPECT_EQ(pixel(413, 240), 0xF79E);  // (1024, 0, 0)
    EXPECT_EQ(pixel(505, 194), 0xD69A);  // (2048, 0, 512)
    EXPECT_EQ(pixel(459, 194), 0xB596);  // (1536, 0, 512)
    EXPECT_EQ(pixel(412, 240), kBackground);
    // The x axis of the cross: 64 each way of the centre is 5.8 pixels.
    EXPECT_EQ(pixel(316, 240), kRed);
    EXPECT_EQ(pixel(330, 240), kBackground);
    // The cube blinks: the next frame leaves it out.
    frame();
    EXPECT_EQ(pixel(370, 312), kBackground);

    // Grid mode 3 draws no grid.
    g_roomMode.gridMode = 3;
    frame();
    EXPECT_EQ(pixel(413, 240), kBackground);
}

TEST_F(RoomMode, WireframeDrawsThePlaneLayerWhiteAndTheOthersBlack) {
    CsceneInstance* onPlane = placeCrate(-1024, 0, "low");
    CsceneInstance* above = placeCrate(1024, 0, "high");
    above->position.y += 1024;
    g_scene.current = onPlane;
    keyDown(platform::kKeyEscape);  // wireframe
    ASSERT_TRUE(g_pipeline->faceQueue().faceFlagsOr() & kFaceWireframe);
    g_roomMode.gridMode = 3;
    g_roomMode.boxMode = 2;
    hover(3000, 2000);
    const auto colours = [&](float x) {
        // The colours on the row through the instance's centre near its screen position.
        std::vector<uint16_t> found;
        const int sx = screenX(x);
        for (int dx = -25; dx <= 25; ++dx) {
            const uint16_t p = pixel(sx + dx, 240);
            if (p != 0x8410 && std::find(found.begin(), found.end(), p) == found.end())
                found.push_back(p);
        }
        return found;
    };
    EXPECT_EQ(colours(-1024), std::vector<uint16_t>{0xFFFF});
    EXPECT_EQ(colours(1024), std::vector<uint16_t>{0x0000});
    // SELECT SIDE draws solid again.
    keyDown(keyForLetter('w'));
    frame();
    EXPECT_NE(colours(-1024), std::vector<uint16_t>{0xFFFF});
    keyUp(keyForLetter('w'));
}

// --- In the editor

class RoomModeInTheEditor : public ::testing::Test {
protected:
    void SetUp() override {
        copyLamp(folder);
        ASSERT_TRUE(app.initInstance(""));
        QApplication::processEvents();
    }
    void TearDown() override { app.exitInstance(0); }

    TempFolder folder;
    CeditorApp app;
};

TEST_F(RoomModeInTheEditor, APaletteSelectionEndsWithTheCameraButtonPressed) {
    QAction* camera = g_mainFrame->action(ID_ROOM_CAMERA);
    QAction* selectCube = g_mainFrame->action(ID_ROOM_SELECT_CUBE);
    ASSERT_TRUE(camera && selectCube);
    selectCube->trigger();
    EXPECT_TRUE(selectCube->isChecked());
    EXPECT_TRUE(g_roomMode.toolBits(CroomMode::SELECT_SIDE, CroomMode::PALETTE));
    engineWndProc(g_modelerWnd, {HookMessage::lButtonDown, 100, 100});
    engineWndProc(g_modelerWnd, {HookMessage::lButtonUp, 100, 100});
    EXPECT_TRUE(camera->isChecked());
    EXPECT_FALSE(g_roomMode.isToolActive(CroomMode::SELECT_SIDE));
}

TEST_F(RoomModeInTheEditor, GenerationFromTheMenuLeavesModelEditingForTheNewLevel) {
    platform::ScopedHeadlessUi ui;
    ui.answers.push_back(platform::Answer::yes);
    CsceneInstance* crate =
        g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "crate");
    g_scene.current = crate;
    g_curMode = &g_modelerMode;
    g_previewWnd->clearRedraw();
    QAction* generate = g_mainFrame->action(ID_MODULE_GENERATE);
    ASSERT_TRUE(generate && generate->isEnabled());
    generate->trigger();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(g_curMode, &g_roomMode);
    EXPECT_GT(g_scene.levelMap.roomCount, 0);
    EXPECT_FALSE(g_scene.holdsPlacedInstances());
    ASSERT_NE(g_scene.instances, nullptr);
    EXPECT_TRUE(g_previewWnd->needsRedraw());
    EXPECT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.openProgressBars, 0);
}

TEST_F(RoomModeInTheEditor, TheSceneTellsTheModeWhatItDeletes) {
    CsceneInstance* crate =
        g_scene.newModelInstance(Cvector3(0, 256, 0), CsceneObject::MODEL, "crate");
    g_scene.current = crate;
    g_roomMode.setTool(CroomMode::SELECT_TEXTURE, CroomMode::KEY);
    g_roomMode.onLButtonDown(modeInput());
    g_roomMode.clearTools();
    ASSERT_EQ(g_roomMode.textureSource, instanceModel(crate));
    g_scene.resetAll();
    EXPECT_EQ(g_roomMode.textureSource, nullptr);
}

}  // namespace
