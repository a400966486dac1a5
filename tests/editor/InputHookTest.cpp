/*
 * Feeds window messages to the input hook and checks what comes out: calls to the edit mode, calls
 * to the host, and the shared input globals. The mode and the host both write their calls down as
 * strings, so a test compares whole sequences in order. A mouse move or press first updates the
 * stored position, and the mode is then called with the result; a key goes to the mode first, and
 * the hook handles it only if the mode leaves it. The globals carry over from one event to the
 * next, so the order of events matters, and the fixture sets them back before each test.
 */
#include <gtest/gtest.h>

#include "editor/InputHook.h"
#include "editor/InputState.h"
#include "engine/Pipeline3d.h"
#include "platform/KeyCodes.h"
#include "tests/editor/RecordingMode.h"

using platform::kKeyControl;
using platform::kKeyEscape;
using platform::kKeyReturn;
using platform::kKeyShift;

namespace {

// Writes down the calls that act on the host and answers the hook's questions with fixed values.
// The questions themselves, voiceCommand() among them, leave no entry in the list.
struct FakeHost : CinputHost {
    void postQuit() override { calls.push_back("quit"); }
    void activateModeler() override { calls.push_back("activate"); }
    void captureMouse(void*) override { calls.push_back("capture"); }
    void releaseMouse() override { calls.push_back("release"); }
    void modelerClientOrigin(int& x, int& y) override {
        x = 100;
        y = 200;
    }
    bool skelWindowActive() override { return skelActive; }
    void skelWheel(int32_t delta) override {
        calls.push_back("skelwheel(" + std::to_string(delta) + ")");
    }
    int voiceCommand(int32_t id, intptr_t) override { return id == 42 ? 0 : 1; }

    std::vector<std::string> calls;
    bool skelActive = false;
};

// The hook with a recording mode and a fake host, and the shared input state back at zero.
class InputHook : public ::testing::Test {
protected:
    // Also called by hand between the cases of a table, since a position left by one case would
    // change the distances reported in the next. It does not empty the lists of calls.
    void SetUp() override {
        g_shiftHeld = g_ctrlHeld = 0;
        g_mouseX = g_mouseY = 0;
        g_mouseButtons = g_leftButtonDown = 0;
        g_fullScreen = 0;
        g_curMode = &mode;
    }
    void TearDown() override { g_curMode = nullptr; }
    void send(std::initializer_list<HookEvent> events) {
        for (const HookEvent& e : events) hook.engineWndProc(nullptr, e);
    }

    CrecordingMode mode;
    FakeHost host;
    CinputHook hook{&host};
};

using Calls = std::vector<std::string>;

}  // namespace

// A press stores its position but a release does not: let go at (900,900), the left button is
// reported up at (50,60), the last stored point. A move ends with its distance from the stored
// position, so after the press at (12,22) a move to (50,60) gives 38 and 38. Non-client moves
// store theirs too: from (300,400) to (301,402) is only (1,2).
TEST_F(InputHook, MouseEventsReachTheModeWithTheStoredPosition) {
    struct Case {
        const char* name;
        std::vector<HookEvent> events;
        Calls modeCalls;
        Calls hostCalls;
    } cases[] = {
        {"move then drag released outside",
         {{HookMessage::mouseMove, 10, 20},
          {HookMessage::lButtonDown, 12, 22},
          {HookMessage::mouseMove, 50, 60},
          {HookMessage::lButtonUp, 900, 900}},
         {"move(0,10,20,10,20)", "ldown(12,22)", "move(2,50,60,38,38)", "lup(50,60)"},
         {"capture", "release"}},
        {"right button and double clicks",
         {{HookMessage::rButtonDown, 5, 6},
          {HookMessage::rButtonUp, 7, 8},
          {HookMessage::rButtonDblClk, 9, 9},
          {HookMessage::lButtonDblClk, 3, 4}},
         {"rdown(5,6)", "rup(5,6)", "rdbl(9,9)", "ldbl(3,4)"},
         {"capture", "release"}},
        {"non-client moves change the position but call nobody",
         {{HookMessage::ncMouseMove, 300, 400}, {HookMessage::mouseMove, 301, 402}},
         {"move(0,301,402,1,2)"},
         {}},
        {"wheel in notches of 120, truncated",
         {{HookMessage::mouseWheel, 0, 0, -240},
          {HookMessage::mouseWheel, 0, 0, 60},
          {HookMessage::wheelRoll, 0, 0, 360}},
         {"wheel(-2)", "wheel(0)", "wheel(3)"},
         {}},
        {"the quit and activation messages",
         {{HookMessage::destroy}, {HookMessage::setCursor}},
         {},
         {"quit", "activate"}},
    };
    for (Case& c : cases) {
        SetUp();
        mode.calls.clear();
        host.calls.clear();
        for (const HookEvent& e : c.events) EXPECT_EQ(hook.engineWndProc(nullptr, e), 1) << c.name;
        EXPECT_EQ(mode.calls, c.modeCalls) << c.name;
        EXPECT_EQ(host.calls, c.hostCalls) << c.name;
    }
}

// g_mouseButtons has a bit for each of the two buttons while it is held, but g_leftButtonDown is
// dropped by a right press even though the left button is still down.
TEST_F(InputHook, ButtonsAndLeftButtonFlag) {
    send({{HookMessage::lButtonDown, 1, 1}});
    EXPECT_EQ(g_mouseButtons, kMouseLeft);
    EXPECT_EQ(g_leftButtonDown, 1);
    send({{HookMessage::rButtonDown, 1, 1}});
    EXPECT_EQ(g_mouseButtons, kMouseLeft | kMouseRight);
    EXPECT_EQ(g_leftButtonDown, 0);  // a right press clears it
    send({{HookMessage::lButtonUp, 1, 1}, {HookMessage::rButtonUp, 1, 1}});
    EXPECT_EQ(g_mouseButtons, 0);
}

// Each call hands the mode the whole record as it stands after the event: the modifiers, the
// buttons, the held left button and the last movement.
TEST_F(InputHook, TheModeIsHandedTheRecordAsAValue) {
    send({{HookMessage::keyDown, 0, 0, kKeyShift}, {HookMessage::mouseMove, 10, 20}});
    send({{HookMessage::lButtonDown, 12, 22}});
    EXPECT_TRUE(mode.last.shift);
    EXPECT_FALSE(mode.last.ctrl);
    EXPECT_EQ(mode.last.buttons, kMouseLeft);
    EXPECT_TRUE(mode.last.leftButtonDown);
    EXPECT_EQ(mode.last.previous.x, 10);
    EXPECT_EQ(mode.last.previous.y, 20);
    send({{HookMessage::keyDown, 0, 0, kKeyControl}, {HookMessage::mouseMove, 15, 19}});
    EXPECT_TRUE(mode.last.ctrl);
    // Measured from the press at (12,22), not from the move before it: 15 - 12 = 3 and 19 - 22 =
    // -3.
    EXPECT_EQ(mode.last.delta.x, 3);
    EXPECT_EQ(mode.last.delta.y, -3);
    send({{HookMessage::rButtonDown, 15, 19}});
    EXPECT_EQ(mode.last.buttons, kMouseLeft | kMouseRight);
    EXPECT_FALSE(mode.last.leftButtonDown);
    // A key reaches the mode with the modifiers recorded before it.
    send({{HookMessage::keyUp, 0, 0, kKeyShift},
          {HookMessage::keyDown, 0, 0, platform::keyForLetter('a')}});
    EXPECT_FALSE(mode.last.shift);
    EXPECT_TRUE(mode.last.ctrl);
}

// The record an edit mode may change, each change on its own.
TEST_F(InputHook, TheModesChangeTheRecordThroughTheHooksSide) {
    ChookInputRecord record;
    struct Case {
        const char* name;
        void (ChookInputRecord::*change)();
        int32_t shift, ctrl, buttons, leftDown;
    } cases[] = {
        {"clearModifiers", &ChookInputRecord::clearModifiers, 0, 0, kMouseLeft | kMouseRight, 1},
        {"clearShift", &ChookInputRecord::clearShift, 0, 1, kMouseLeft | kMouseRight, 1},
        {"releaseLeftButton", &ChookInputRecord::releaseLeftButton, 1, 1, kMouseRight, 0},
    };
    for (const Case& c : cases) {
        // Everything is set before each case, so a change that touched more than its own values
        // would show. releaseLeftButton() has to clear both the left bit and the separate flag.
        g_shiftHeld = g_ctrlHeld = g_leftButtonDown = 1;
        g_mouseButtons = kMouseLeft | kMouseRight;
        (record.*c.change)();
        EXPECT_EQ(g_shiftHeld, c.shift) << c.name;
        EXPECT_EQ(g_ctrlHeld, c.ctrl) << c.name;
        EXPECT_EQ(g_mouseButtons, c.buttons) << c.name;
        EXPECT_EQ(g_leftButtonDown, c.leftDown) << c.name;
    }
}

// The skel window gets the raw delta of -240, not the -2 notches that a mode would get, and the
// mode is not called at all.
TEST_F(InputHook, WheelGoesToTheSkelWindowWhileItIsActive) {
    host.skelActive = true;
    send({{HookMessage::mouseWheel, 0, 0, -240}});
    EXPECT_TRUE(mode.calls.empty());
    EXPECT_EQ(host.calls, Calls{"skelwheel(-240)"});
}

// While the toggle is on, the host's client origin is added to the position: (10,10) becomes
// (110,210).
TEST_F(InputHook, AltEnterTogglesScreenCoordinates) {
    send({{HookMessage::sysKeyDown, 0, 0, kKeyReturn}, {HookMessage::mouseMove, 10, 10}});
    EXPECT_EQ(g_mouseX, 110);
    EXPECT_EQ(g_mouseY, 210);
    send({{HookMessage::sysKeyDown, 0, 0, kKeyReturn}, {HookMessage::mouseMove, 10, 10}});
    EXPECT_EQ(g_mouseX, 10);
    EXPECT_EQ(g_mouseY, 10);
}

TEST_F(InputHook, KeysTheModeLeavesAreHandledHere) {
    send({{HookMessage::keyDown, 0, 0, kKeyShift}, {HookMessage::keyDown, 0, 0, kKeyControl}});
    EXPECT_EQ(g_shiftHeld, 1);
    EXPECT_EQ(g_ctrlHeld, 1);
    send({{HookMessage::keyUp, 0, 0, kKeyShift}});
    EXPECT_EQ(g_shiftHeld, 0);
    EXPECT_EQ(g_ctrlHeld, 1);

    // A mode that takes every key: Shift is never recorded.
    mode.takesKeys = 1;
    send({{HookMessage::keyDown, 0, 0, kKeyShift}});
    EXPECT_EQ(g_shiftHeld, 0);
    // Control was recorded as held before the mode began to take keys. Its release now ends at the
    // mode, so g_ctrlHeld stays 1.
    send({{HookMessage::keyUp, 0, 0, kKeyControl}});
    EXPECT_EQ(g_ctrlHeld, 1);
    EXPECT_EQ(mode.calls.back(), "keyup(17)");
}

// Escape chooses the next masks from those already in the queue, so the steps depend on their
// order. An AND mask of 0 with kFaceWireframe as the OR mask leaves a face just the wireframe bit.
// Shift fills the whole OR mask, that bit included, so the next plain Escape goes back to normal
// drawing and not to wireframe.
TEST_F(InputHook, EscapeSwitchesTheDrawingMasks) {
    Cpipeline3d pipeline;
    g_pipeline = &pipeline;
    CfaceQueue& queue = pipeline.faceQueue();
    struct Step {
        bool shift;
        uint32_t andMask, orMask;
    } steps[] = {
        {false, 0, kFaceWireframe},        // wireframe only
        {false, 0xFFFFFFFFu, 0},           // back to normal drawing
        {true, 0xFFFFFFFFu, 0xFFFFFFFFu},  // Shift: every flag on every face
        {false, 0xFFFFFFFFu, 0},           // the OR mask has the wireframe bit: normal
    };
    for (const Step& step : steps) {
        g_shiftHeld = step.shift;
        send({{HookMessage::keyDown, 0, 0, kKeyEscape}});
        EXPECT_EQ(queue.faceFlagsAnd(), step.andMask);
        EXPECT_EQ(queue.faceFlagsOr(), step.orMask);
    }
    // The pipeline is local to this test, so the global pointer must not outlive it.
    g_pipeline = nullptr;
}

// The host's answer becomes the hook's result: 0 for 42, the id it takes, and 1 for another, which
// lets the command pass on.
TEST_F(InputHook, CommandsPassUnlessTheVoiceCommandsTakeThem) {
    EXPECT_EQ(hook.engineWndProc(nullptr, {HookMessage::command, 0, 0, 40013}), 1);
    EXPECT_EQ(hook.engineWndProc(nullptr, {HookMessage::command, 0, 0, 42}), 0);
}

// With no host attached the hook asks nothing: the mode still gets its input, the wheel goes to
// it, positions stay client positions in full screen and every command passes on.
TEST_F(InputHook, WithNothingAttachedTheModeStillGetsItsInput) {
    // With a host, these two settings would send the wheel to the skel window and offset the
    // positions. They are set to show that neither has an effect without one.
    host.skelActive = true;
    g_fullScreen = 1;
    struct Case {
        const char* name;
        HookEvent event;
        const char* modeCall;
    } cases[] = {
        {"quit", {HookMessage::destroy}, nullptr},
        {"activation", {HookMessage::setCursor}, nullptr},
        {"press", {HookMessage::lButtonDown, 7, 8}, "ldown(7,8)"},
        {"release", {HookMessage::lButtonUp, 9, 9}, "lup(7,8)"},
        {"right press", {HookMessage::rButtonDown, 3, 4}, "rdown(3,4)"},
        {"right release", {HookMessage::rButtonUp, 3, 4}, "rup(3,4)"},
        {"wheel", {HookMessage::mouseWheel, 0, 0, 240}, "wheel(2)"},
        {"voice command", {HookMessage::command, 0, 0, 42}, nullptr},
    };
    // A hook whose host was detached, and one made without any.
    CinputHook none;
    hook.attach(nullptr);
    // Both hooks work on the same globals and the cases run in order: the release at (9,9) reports
    // (7,8), which the press before it stored.
    for (CinputHook* tried : {&hook, &none}) {
        for (const Case& c : cases) {
            mode.calls.clear();
            EXPECT_EQ(tried->engineWndProc(nullptr, c.event), 1) << c.name;
            EXPECT_EQ(mode.calls, c.modeCall ? Calls{c.modeCall} : Calls{}) << c.name;
        }
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(hook.host(), nullptr);
}

// With no mode to take the key the hook records Shift itself, and the mouse events must not call
// through the null pointer.
TEST_F(InputHook, NoModeNoCalls) {
    g_curMode = nullptr;
    send({{HookMessage::mouseMove, 1, 1},
          {HookMessage::lButtonDown, 1, 1},
          {HookMessage::keyDown, 0, 0, kKeyShift}});
    EXPECT_EQ(g_shiftHeld, 1);
}
