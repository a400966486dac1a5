/*
 * Drives the character window as its host would, with mouse, key, size and frame calls, and checks
 * the state and the drawing that result. SkelWindowTest links a window to a five-part character
 * and to an animation in the global bank; a drag is a press, a move and a release followed by
 * frameStep, which also advances held keys and playing. SkelWindowDrawing adds a pipeline whose
 * renderer records its calls, so lines and fills can be compared with projected world points and
 * pixel rows. The links, the bank and the pipeline pointer are shared state that the fixtures set
 * up and undo around each test.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <clocale>
#include <cmath>

#include "character/SkelWindow.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "platform/HeldKeys.h"
#include "platform/KeyCodes.h"
#include "platform/TextContext.h"
#include "tests/character/SkelFixtures.h"
#include "tests/engine/RecordingRenderer.h"

using namespace skel_fixtures;
using platform::keyForLetter;
using testing_support::RecordingRenderer;
using testing_support::RenderCall;

namespace {

constexpr int kShift = platform::kKeyShift;
constexpr int kCtrl = platform::kKeyControl;
constexpr int kStripY = 470;  // inside the strip of a 480-row view

// The window over a character of five parts in a line (root, shoulder, upper arm, forearm and
// hand; the hand ends a two-bone chain of 100 and 80) and the animation "walk" in bank slot 0, 100
// key slots long.
class SkelWindowTest : public SkelTest {
protected:
    // Both links are needed for the window to hear about changes: through them, clearing or
    // rebuilding a character resets the window's selected and hovered parts.
    SkelWindowTest() {
        makeCharacter();
        window.character = &character;
        character.setWindowLink(&window);
        g_skelInstance.setWindowLink(&window);
    }
    // The bank is global and TearDown clears it, so the name and length are set anew before each
    // test.
    void SetUp() override {
        SkelTest::SetUp();
        anim().name.set("walk");
        anim().keySlotCount = 100;
    }
    // The window is destroyed right after this body, while the character in the base class and the
    // global instance live on. Their links must go first or they would point at a dead window.
    ~SkelWindowTest() override {
        character.setWindowLink(nullptr);
        g_skelInstance.setWindowLink(nullptr);
    }

    void makeCharacter() {
        character.clear();
        const std::pair<int, Cvector3> links[] = {{-1, {0, 0, 0}},
                                                  {0, {0, -100, 0}},
                                                  {1, {0, 0, -20}},
                                                  {2, {0, 0, -100}},
                                                  {3, {0, 0, -80}}};
        // Sized before linking, because the parts point at each other inside the vector.
        character.parts.resize(std::size(links));
        character.partCount = int32_t(std::size(links));
        for (size_t i = 0; i < std::size(links); ++i) {
            CskelPart& part = character.parts[i];
            part.partIndex = int32_t(i);
            part.name.set("part" + std::to_string(i));
            part.character = &character;
            part.pivot = links[i].second;
            // A different rest rotation for each part, from 0 to 0.04, lets a test tell a reset to
            // rest from a reset to zero.
            part.restRotation = Cvector3(0.01f * float(i), 0, 0);
            if (links[i].first < 0) continue;
            CskelPart& parent = character.parts[size_t(links[i].first)];
            part.parent = &parent;
            part.nextSibling = parent.firstChild;
            parent.firstChild = &part;
        }
        character.parts[4].ikFlag = 1;
        character.updateWorld();
    }

    static Canim& anim() { return g_anims[0]; }
    // The rate is set before the animation is shown. A failed ASSERT here ends only this helper,
    // not the test that called it.
    void enterAnim(int rate = 50) {
        anim().rate = rate;
        window.showAnim(0);
        ASSERT_EQ(window.animMode, 1);
    }
    // Stores the character's present pose, so a test that cares about the key's content must pose
    // the character first.
    void keyAt(int slot) { anim().setKey(character, slot * kSlotMs); }
    // The strip's x of a slot near the centre (the centre shows slot 0).
    int xOfSlot(int cells) const { return window.drawnWidth() / 2 + 12 * cells; }
    // Starts at row 100, well above the strip, so the press is not taken as a click on the
    // timeline. The closing frame gets the same keys, which keeps a series of drags under one held
    // key together.
    void drag(int dx, int dy, const CheldKeys& keys) {
        window.onLButtonDown(100, 100, keys);
        window.onMouseMove(100 + dx, 100 + dy, CskelWindow::kLeftButton, keys);
        window.onLButtonUp(100 + dx, 100 + dy, keys);
        window.frameStep(16, keys);
    }

    CskelWindow window;
};

TEST_F(SkelWindowTest, TheWheelZoomsByWholeNotchesAndHalfAsFarWithShift) {
    struct Case {
        int delta;
        bool shift;
        float pan;
    };
    // A notch is 120, and a part of one counts as nothing: 119 gives 0. Each notch moves 128, or
    // 64 with Shift, so -240 gives -256 or -128 and 360 gives 384.
    for (const Case& c : {Case{119, false, 0}, Case{-240, false, -256}, Case{-240, true, -128},
                          Case{360, false, 384}, Case{-119, true, 0}}) {
        // The wheel adds to the pan, so each case starts from 0.
        window.camera.pan.z = 0;
        EXPECT_EQ(window.onWheel(c.delta, c.shift), 0);
        EXPECT_EQ(window.camera.pan.z, c.pan) << c.delta << " " << c.shift;
    }
}

TEST_F(SkelWindowTest, ResizingKeepsEachSideAtLeast256) {
    window.onSize(100, 100);
    // Width and height are limited separately: 800 by 200 below keeps its width and only the
    // height rises to 256.
    EXPECT_EQ(std::pair(window.viewWidth, window.viewHeight), std::pair(256, 256));
    window.onSize(800, 200);
    EXPECT_EQ(std::pair(window.viewWidth, window.viewHeight), std::pair(800, 256));
}

TEST_F(SkelWindowTest, SlotsUnderTheStripWrapWithATrueModulo) {
    struct Case {
        int width, count, centreSlot, dx, slot;
    };
    // Cells are 12 pixels apart and a click takes the nearest one, so 5 pixels still hit the
    // centre and 6 hit its neighbour. Going left from slot 0 of 10, slot -1 must become 9, where a
    // plain remainder would stay negative. At 300 pixels right, cell 25 of 10 slots is slot 5.
    const Case cases[] = {
        {640, 10, 0, 5, 0},       {640, 10, 0, 6, 1},         {640, 10, 0, -5, 0},
        {640, 10, 0, -6, 9},      {1000, 3000, 0, 6, 1},      {1000, 3000, 0, -6, 2999},
        {1000, 3000, 0, -5, 0},   {640, 10, 9, 6, 0},         {640, 10, 0, 12 * 25, 5},
        {640, 1, 0, -12 * 25, 0}, {1000, 10, 0, -12 * 40, 0}, {1000, 3000, 2999, 12 * 2, 1},
    };
    enterAnim();
    for (const Case& c : cases) {
        window.onSize(c.width, 480);
        anim().keySlotCount = c.count;
        // The centre is kept as a time, not as a slot number, hence the factor.
        window.timelineCentre = c.centreSlot * kSlotMs;
        EXPECT_EQ(window.slotAtX(c.width / 2 + c.dx), c.slot)
            << c.width << " " << c.count << " " << c.centreSlot << " " << c.dx;
    }
}

TEST_F(SkelWindowTest, TheCurrentSlotIsVisibleWithinHalfTheCells) {
    struct Case {
        int width, count, currentSlot, visible, k;
    };
    // 640 wide: (640 - 16) / 24 = 26 cells each side; 1000 wide: 41.
    const Case cases[] = {{640, 3000, 25, 1, 25},  {640, 3000, 26, 0, 0},
                          {1000, 3000, 26, 1, 26}, {640, 3000, 2999, 1, -1},
                          {640, 10, 9, 1, -1},     {1000, 3000, 2960, 1, -40},
                          {1000, 3000, 2959, 0, 0}};
    enterAnim();
    for (const Case& c : cases) {
        window.onSize(c.width, 480);
        anim().keySlotCount = c.count;
        // With the centre at slot 0, slot 2999 of 3000 is one cell to the left, so k is -1. In a
        // short animation the nearer way round wins: slot 9 of 10 gives -1, not 9.
        window.currentTime = c.currentSlot * kSlotMs;
        // Starts at a value no case expects, so the 0 for a hidden slot must really have been
        // written.
        int k = 99;
        EXPECT_EQ(window.isSlotVisible(k), c.visible) << c.width << " " << c.currentSlot;
        EXPECT_EQ(k, c.k) << c.width << " " << c.currentSlot;
    }
}

TEST_F(SkelWindowTest, StepsGoByTheRateAndKeyStepsByKeysAtAnyRate) {
    struct Case {
        int rate;
        bool keys, shift;
        int key;
        int32_t from, to;
    };
    // A plain step is one frame of the rate: 1000 / 50 = 20 ms, or 1000 / 25 = 40 ms. Keys at
    // slots 3 and 7 lie at 60 and 140 ms, and a key step from 100 goes left to 60 although that is
    // no single frame at rate 25.
    const Case cases[] = {
        {50, false, false, platform::kKeyRight, 200, 220},
        {50, false, false, platform::kKeyLeft, 200, 180},
        {25, false, false, platform::kKeyRight, 200, 240},
        {25, false, false, platform::kKeyLeft, 200, 160},
        // Keys at slots 3 and 7: the next or previous key's own time, whatever the rate.
        {50, true, true, platform::kKeyRight, 60, 140},
        {25, true, true, platform::kKeyRight, 60, 140},
        {25, true, true, platform::kKeyLeft, 140, 60},
        {25, true, true, platform::kKeyLeft, 100, 60},
        // Without keys the time stays.
        {50, false, true, platform::kKeyLeft, 100, 100},
        {25, false, true, platform::kKeyRight, 100, 100},
    };
    for (const Case& c : cases) {
        // Removes the keys of the previous case; the name and slot count are given again after it.
        anim().clear();
        anim().name.set("walk");
        anim().keySlotCount = 100;
        if (c.keys) {
            keyAt(3);
            keyAt(7);
        }
        enterAnim(c.rate);
        window.currentTime = c.from;
        const CheldKeys held = c.shift ? CheldKeys{kShift} : CheldKeys{};
        window.onKeyDown(c.key, held);
        EXPECT_EQ(window.currentTime, c.to) << c.rate << " " << c.key << " " << c.from;
    }
}

TEST_F(SkelWindowTest, StripClicksAtRate25TakeTheClickedSlot) {
    // At this rate a frame spans two 20 ms slots, so a click that snapped to frames could not land
    // on slot 3 at 60 ms.
    enterAnim(25);
    window.onLButtonDown(xOfSlot(3), kStripY, {});
    EXPECT_EQ(window.scrubFlag, 1);
    // The held time starts beyond the scrub's waiting time, so a click acts without delay.
    EXPECT_EQ(window.heldTime, 500.0f);
    window.onLButtonUp(xOfSlot(3), kStripY, {});
    EXPECT_EQ(window.currentTime, 60);
    EXPECT_EQ(anim().slotOfTime(window.currentTime), 3);

    // Changes the pose before the right click, to show that the new key stores the character as it
    // stands.
    character.parts[1].rotation = Cvector3(0.5f, 0, 0);
    window.onRButtonDown(xOfSlot(3), kStripY);
    ASSERT_NE(anim().key(3), nullptr);
    EXPECT_EQ(anim().key(3)->rotations[1].x, 0.5f);
    // Slot 6 is where 3 would end up if it were counted as frames of 40 ms (120 ms) instead of
    // slots.
    EXPECT_EQ(anim().key(6), nullptr);
    EXPECT_EQ(window.highlightedSlot, 3);
    EXPECT_EQ(window.highlightTimer, 500);
    EXPECT_EQ(window.dragFlag, 0);  // a key, not a camera drag
}

TEST_F(SkelWindowTest, DragsHoldingXShareOneUndoPoseThatBackspaceSwaps) {
    {
        const CheldKeys held{keyForLetter('x')};
        drag(10, 2, held);
        drag(10, -3, held);
        drag(-4, 12, held);  // the vertical movement dominates: still along x
    }
    // Each drag counts by its larger movement: 10 from (10, 2), 10 from (10, -3) and 12 from (-4,
    // 12), one unit per pixel, make 32.
    EXPECT_EQ(character.rootPosition, Cvector3(32, 0, 0));
    // Backspace exchanges the present pose with the undo pose, so a second press brings the drags
    // back. The first goes right back to 0 because all three drags share the pose taken before the
    // first.
    window.onKeyDown(platform::kKeyBack, {});
    EXPECT_EQ(character.rootPosition, Cvector3(0, 0, 0));
    window.onKeyDown(platform::kKeyBack, {});
    EXPECT_EQ(character.rootPosition, Cvector3(32, 0, 0));

    // Once no key holds the series, the next drag takes a new undo pose.
    window.frameStep(16, {});
    // The frame without keys closes the series. If the flag stayed set, the next drag would keep
    // the old undo pose and the last Backspace of this test would not stop at (32, 0, 0).
    EXPECT_EQ(window.undoTaken, 0);
    character.rootRotation = Cvector3(0, 1.5707964f, 0);  // its own x is the world's -z
    {
        const CheldKeys held{keyForLetter('x')};
        drag(10, 0, held);
    }
    expectNear(character.rootPosition, Cvector3(32, 0, -10), 1e-4f);
    window.onKeyDown(platform::kKeyBack, {});
    EXPECT_EQ(character.rootPosition, Cvector3(32, 0, 0));
}

TEST_F(SkelWindowTest, CtrlDragsTurnTheSelectedPartAboutTheGizmoAxis) {
    window.selectedPart = &character.parts[1];
    window.onKeyDown(platform::kKeyTab, {});  // axis y
    {
        const CheldKeys held{kCtrl};
        // 4096 pixels make a full turn, so 1024 pixels give a quarter, 1.5707964.
        drag(1024, 0, held);  // a quarter turn
    }
    EXPECT_NEAR(character.parts[1].rotation.y, 1.5707964f, 1e-5f);
    // With Shift the child counter-turns.
    {
        const CheldKeys held{kCtrl, kShift};
        drag(-1024, 0, held);
    }
    EXPECT_NEAR(character.parts[1].rotation.y, 0.0f, 1e-5f);
    // The child receives the opposite of its parent's turn: the parent goes back by a quarter to 0
    // and the child gains a quarter, which keeps the child's direction in the world.
    EXPECT_NEAR(character.parts[2].rotation.y, 1.5707964f, 1e-5f);
}

TEST_F(SkelWindowTest, MoveDragsObeyTheReachTestUnlessItIsOff) {
    window.selectedPart = &character.parts[4];
    // The upper arm and the forearm are the two bones that a drag of the hand would turn, so an
    // unchanged pair means the drag was refused.
    const std::vector<Cvector3> before = {character.parts[2].rotation, character.parts[3].rotation};
    {
        const CheldKeys held{keyForLetter('f')};
        drag(30, 0, held);  // along z, away from the straight chain at its reach: nothing moves
    }
    EXPECT_EQ(character.parts[2].rotation, before[0]);
    EXPECT_EQ(character.parts[3].rotation, before[1]);
    // The letter switches the reach test off, after which the same drag is carried out.
    window.onKeyDown(keyForLetter('d'), {});
    {
        const CheldKeys held{keyForLetter('f')};
        drag(30, 0, held);
    }
    EXPECT_NE(character.parts[2].rotation, before[0]);
    // The target point is the hand's joint by the matrices the whole character computes.
    expectNear(window.targetPoint, character.parts[4].worldPosition(), 1e-4f);
}

TEST_F(SkelWindowTest, AKeyDraggedWithCtrlMovesOrCopiesWhereItIsReleased) {
    struct Case {
        bool shift;
        bool keepsSource;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        // Without this the keys left at slots 2 and 7 by the first round would make the second
        // pass for the wrong reason.
        anim().clear();
        anim().name.set("walk");
        anim().keySlotCount = 100;
        keyAt(2);
        enterAnim();
        const CheldKeys held{kCtrl};
        window.onLButtonDown(xOfSlot(2), kStripY, held);
        EXPECT_EQ(window.draggedKey, 2);
        window.onMouseMove(xOfSlot(7), kStripY, CskelWindow::kLeftButton, held);
        window.frameStep(16, held);  // the scrub follows the mouse at once (held time 500)
        EXPECT_EQ(anim().slotOfTime(window.currentTime), 7);
        // Shift is added only now: whether the key is moved or copied depends on the keys held at
        // the release, not at the press.
        const CheldKeys atRelease = c.shift ? CheldKeys{kCtrl, kShift} : CheldKeys{kCtrl};
        window.onLButtonUp(xOfSlot(7), kStripY, atRelease);
        EXPECT_EQ(anim().key(2) != nullptr, c.keepsSource) << c.shift;
        EXPECT_NE(anim().key(7), nullptr) << c.shift;
        EXPECT_EQ(window.highlightedSlot, 7);
        // Dropping a key blinks for 250 ms, half as long as setting one.
        EXPECT_EQ(window.highlightTimer, 250);
        EXPECT_EQ(window.draggedKey, -1);
    }
    // On an empty slot Ctrl starts no key drag; released elsewhere nothing moves.
    const CheldKeys held{kCtrl};
    window.onLButtonDown(xOfSlot(4), kStripY, held);
    EXPECT_EQ(window.draggedKey, -1);
    window.onMouseMove(xOfSlot(9), kStripY, CskelWindow::kLeftButton, held);
    window.frameStep(16, held);
    window.onLButtonUp(xOfSlot(9), kStripY, held);
    // The drag still scrubs, so the current time reaches slot 9 although no key is carried there.
    EXPECT_EQ(anim().key(9), nullptr);
    EXPECT_EQ(anim().slotOfTime(window.currentTime), 9);
}

TEST_F(SkelWindowTest, PlayingWaitsAQuarterSecondThenLoopsToTheLastKey) {
    keyAt(0);
    keyAt(10);  // the loop ends at slot 10: 200 ms
    enterAnim();
    const CheldKeys held{keyForLetter('r')};
    std::vector<int32_t> times;
    // Frames of 100 ms bring the held time to 100 and 200, both short of 250, so the time stays at
    // 0 twice. The third frame starts the playing.
    for (int frame = 0; frame < 6; ++frame) {
        window.frameStep(100, held);
        times.push_back(window.currentTime);
    }
    // The end itself is shown: the time reaches 200, and only the next step, to 300, wraps by the
    // loop's 200 ms to 100.
    EXPECT_EQ(times, (std::vector<int32_t>{0, 0, 100, 200, 100, 200}));
}

TEST_F(SkelWindowTest, ScrubbingPastTheVisibleCellsMovesTheTimelineCentre) {
    enterAnim();
    window.onLButtonDown(xOfSlot(0), kStripY, {});
    window.onMouseMove(xOfSlot(25), kStripY, CskelWindow::kLeftButton, {});
    window.frameStep(16, {});
    EXPECT_EQ(window.currentTime, 25 * kSlotMs);
    // Slot 25 is still a visible cell, so the centre does not move yet.
    EXPECT_EQ(window.timelineCentre, 0);
    // Past the last visible cell (26 on each side of a 640-wide strip), the centre moves so
    // that the current slot shows 25 cells from it, and the scrub waits again.
    window.onMouseMove(xOfSlot(30), kStripY, CskelWindow::kLeftButton, {});
    window.frameStep(16, {});
    EXPECT_EQ(window.currentTime, 30 * kSlotMs);
    // The slot at the mouse is 30 and shall show 25 cells from the centre, so the centre becomes
    // slot 5.
    EXPECT_EQ(window.timelineCentre, 5 * kSlotMs);
    // A held time of 220 leaves a short wait before the 250 ms at which the scrub acts again; a 16
    // ms frame brings it only to 236.
    EXPECT_EQ(window.heldTime, 220.0f);
    window.frameStep(16, {});
    // The mouse has not moved, but its cell now shows slot 35. Without the wait the time would run
    // on in this very frame.
    EXPECT_EQ(window.currentTime, 30 * kSlotMs);
}

TEST_F(SkelWindowTest, KeysOfTheTable) {
    enterAnim();
    window.selectedPart = &character.parts[2];
    character.parts[2].rotation = Cvector3(0.3f, 0.2f, 0.1f);

    // Markers toggle on the current slot.
    window.currentTime = 4 * kSlotMs;
    window.onKeyDown(platform::kKey0 + 5, {});
    // The digits from 5 on belong to the markers from index 0 on, so 5 sets markers[0] and 8 sets
    // markers[3]. Pressing the digit again on the same slot clears the marker to -1.
    EXPECT_EQ(anim().markers[0], 4);
    window.onKeyDown(platform::kKey0 + 5, {});
    EXPECT_EQ(anim().markers[0], -1);
    window.onKeyDown(platform::kKey0 + 8, {});
    EXPECT_EQ(anim().markers[3], 4);

    // 'S' keys the current slot and blinks it; Delete removes it.
    window.onKeyDown(keyForLetter('s'), {});
    EXPECT_NE(anim().key(4), nullptr);
    EXPECT_EQ(std::pair(window.highlightedSlot, window.highlightTimer), std::pair(4, 500));
    window.onKeyDown(platform::kKeyDelete, {});
    EXPECT_EQ(anim().key(4), nullptr);

    // Rotation clipboard, then '0' back to rest with an undo pose.
    {
        const CheldKeys held{kShift};
        window.onKeyDown(keyForLetter('c'), held);
    }
    EXPECT_EQ(g_rotationClipboard, Cvector3(0.3f, 0.2f, 0.1f));
    window.onKeyDown(platform::kKey0, {});
    // The rest rotation of part 2 is (0.02, 0, 0), so this differs from both the copied rotation
    // and zero.
    EXPECT_EQ(character.parts[2].rotation, character.parts[2].restRotation);
    {
        const CheldKeys held{kShift};
        window.onKeyDown(keyForLetter('v'), held);
    }
    EXPECT_EQ(character.parts[2].rotation, Cvector3(0.3f, 0.2f, 0.1f));
    window.onKeyDown(platform::kKeyBack, {});
    // Pasting takes an undo pose of its own. If only the '0' key had taken one, Backspace would
    // bring back (0.3, 0.2, 0.1).
    EXPECT_EQ(character.parts[2].rotation, character.parts[2].restRotation);

    // The pose clipboard holds the whole pose.
    character.rootPosition = Cvector3(5, 6, 7);
    {
        const CheldKeys held{kCtrl};
        window.onKeyDown(keyForLetter('c'), held);
    }
    // Position and rotation are both wiped, so the values checked after the paste can only come
    // from the clipboard.
    character.rootPosition = Cvector3();
    character.parts[2].rotation = Cvector3();
    {
        const CheldKeys held{kCtrl};
        window.onKeyDown(keyForLetter('v'), held);
    }
    EXPECT_EQ(character.rootPosition, Cvector3(5, 6, 7));
    EXPECT_EQ(character.parts[2].rotation, character.parts[2].restRotation);

    // Keypad '+' walks the parts cyclically; the main '+' does nothing.
    window.onKeyDown(platform::kKeyPlus, {});
    EXPECT_EQ(window.selected(), &character.parts[2]);
    for (int i = 0; i < 3; ++i) window.onKeyDown(platform::kKeyAdd, {});
    // From part 2 three presses lead over 3 and 4 and wrap round to 0.
    EXPECT_EQ(window.selected(), &character.parts[0]);

    // Toggles, target point and background.
    for (char c : {'d', 'i', 'm', 'o', 'u', 'p'}) window.onKeyDown(keyForLetter(c), {});
    // The ghost starts switched on, so one press turns it off while the other flags go from 0 to
    // 1.
    EXPECT_EQ((std::vector<int>{window.noReachTest, window.parentSpin, window.bones,
                                window.grandparentSpin, window.chainTest, window.ghostOn}),
              (std::vector<int>{1, 1, 1, 1, 1, 0}));
    for (char c : {'n', 'n', 'k', 'l', 'j', 'j'}) window.onKeyDown(keyForLetter(c), {});
    EXPECT_EQ(window.targetPoint, Cvector3(0, 50, -50));
    window.onKeyDown(keyForLetter('t'), {});
    EXPECT_EQ(window.targetPoint, Cvector3());
    for (int i = 0; i < 5; ++i) window.onKeyDown(platform::kKeyF1, {});
    {
        const CheldKeys held{kShift};
        for (int i = 0; i < 6; ++i) window.onKeyDown(platform::kKeyF1 + 2, held);
    }
    // From the grey of 128 in each channel, F1 raises red until it stops at 255, and F3 with Shift
    // lowers blue until it stops at 0. Green is not touched.
    EXPECT_EQ(window.background, makeColour(255, 128, 0));
    window.onKeyDown(platform::kKeyF1 + 3, {});
    EXPECT_EQ(window.groundGrid, 0);

    // A right double click leaves animation mode; the keys marked for it then do nothing.
    window.onRButtonDblClk(0, 0);
    EXPECT_EQ(window.animMode, 0);
    window.onKeyDown(keyForLetter('s'), {});
    window.onKeyDown(platform::kKey0 + 6, {});
    // Digit 6 would set markers[1] in animation mode; outside it the marker must remain unset.
    EXPECT_EQ(anim().markers[1], -1);
}

TEST_F(SkelWindowTest, SelectingWithWAndFlaggingWithEUseTheHoveredPart) {
    // Set by hand, so the test does not depend on a drawn frame to find the part under the mouse.
    window.hoveredPart = &character.parts[1];
    {
        const CheldKeys held{keyForLetter('e')};
        window.onLButtonDown(10, 10, held);
    }
    EXPECT_EQ(character.parts[1].ikFlag, 1);
    // The click is used up by the flagging and must not also begin a camera drag.
    EXPECT_EQ(window.dragFlag, 0);
    {
        const CheldKeys held{keyForLetter('w')};
        window.onLButtonDown(10, 10, held);
    }
    EXPECT_EQ(window.selected(), &character.parts[1]);
    window.hoveredPart = nullptr;
    {
        const CheldKeys held{keyForLetter('w')};
        window.onLButtonDown(10, 10, held);
    }
    EXPECT_EQ(window.selected(), nullptr);
}

// Freeing the character lets go of the selected and hovered parts before any frame, key or
// click can reach them; the sanitizer build sees any use.
TEST_F(SkelWindowTest, NoFreedPartIsUsedAfterTheCharacterGoes) {
    // Runs once through clear and once through rebuild, as both free the parts the window may
    // point at.
    for (bool rebuild : {false, true}) {
        enterAnim();
        window.selectedPart = &character.parts[3];
        window.hoveredPart = &character.parts[2];
        if (rebuild) {
            g_activeSkelName.set("");
            character.rebuild();  // no active skeleton: the character is emptied
        } else {
            character.clear();
        }
        // The character resets these through its window link while it lets its parts go; nothing
        // in the test does it.
        EXPECT_EQ(window.selectedPart, nullptr);
        EXPECT_EQ(window.hoveredPart, nullptr);
        window.frameStep(16, {});
        // Keys and clicks that work on the selected or hovered part, or on a pose, each of which
        // must cope with there being none.
        for (int key :
             {int(platform::kKey0), keyForLetter('b'), keyForLetter('c'), keyForLetter('v'),
              int(platform::kKeyAdd), int(platform::kKeyBack), keyForLetter('a')}) {
            const CheldKeys held{kShift};
            window.onKeyDown(key, held);
        }
        for (char c : {'e', 'w', 'g'}) {
            const CheldKeys held{keyForLetter(c)};
            window.onLButtonDown(10, 10, held);
            window.onMouseMove(20, 20, CskelWindow::kLeftButton, held);
            window.onLButtonUp(20, 20, held);
        }
        EXPECT_EQ(window.selected(), nullptr);
        // Gives the next round parts to select again.
        makeCharacter();
    }
}

// --- Drawing, through a renderer that records what it is asked

// The process locale for a scope, when the machine has it.
class ScopedLocale {
public:
    // The name is copied into a string because a later setlocale call may overwrite the text
    // behind the returned pointer.
    explicit ScopedLocale(std::initializer_list<const char*> names)
        : previous_(std::setlocale(LC_ALL, nullptr)) {
        // Stops at the first name the system accepts; if it knows none of them, the locale stays
        // as it was.
        for (const char* name : names)
            if (std::setlocale(LC_ALL, name)) break;
    }
    // Restoring in the destructor also covers a test that returns early from a failed ASSERT.
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

// Ends are in screen pixels, and lines() puts the one with the smaller x, then the smaller y, into
// a.
struct Segment {
    Cpoint2 a, b;
    Ccolour colour;
};

class SkelWindowDrawing : public SkelWindowTest {
protected:
    SkelWindowDrawing() {
        display.SetFormat(640, 480);
        pipeline.setRenderer(&renderer);
        pipeline.setNearPlane(256.0f);
        g_pipeline = &pipeline;
        window.display = &display;
        // A camera looking along +z from above and behind the origin.
        view.rotation.setIdentity();
        view.position = Cvector3(0, 1000, -6000);
        pipeline.setViewport(0, 0, 640, 480);
        pipeline.setFocal(640, 640);
    }
    // The global pointer leads to a member of this fixture and must be cleared before that member
    // is destroyed.
    ~SkelWindowDrawing() override { g_pipeline = nullptr; }

    // The lines drawn, each with its ends in screen order (the queue may turn a line round).
    std::vector<Segment> lines() const {
        std::vector<Segment> out;
        for (const RenderCall& call : renderer.callsOf(RenderCall::line)) {
            Cpoint2 a = call.vertices[0].screen(), b = call.vertices[1].screen();
            // Ordering the ends by x and then y makes a line compare equal whichever way round it
            // was queued.
            if (std::pair(b.x, b.y) < std::pair(a.x, a.y)) std::swap(a, b);
            out.push_back({a, b, call.colour});
        }
        return out;
    }
    // Where the view puts a world point.
    Cpoint2 seen(const Cvector3& p) const {
        // projectPoint is given the point relative to the camera. The check fails the test if a
        // point cannot be projected, since its x and y would then mean nothing.
        int x = 0, y = 0;
        EXPECT_TRUE(pipeline.projectPoint(view.rotation, p - view.position, x, y));
        return {x, y};
    }
    // Every expected world segment is drawn once, in its colour, its ends within a pixel.
    void expectSegments(const std::vector<std::pair<Cvector3, Cvector3>>& world,
                        const std::vector<Ccolour>& colours) {
        EXPECT_TRUE(drawnAre(world, colours));
    }
    bool drawnAre(const std::vector<std::pair<Cvector3, Cvector3>>& world,
                  const std::vector<Ccolour>& colours) const {
        // A copy to strike lines from. With equal counts and each match erased, no line can serve
        // two expected segments and none can be left over.
        std::vector<Segment> drawn = lines();
        if (drawn.size() != world.size()) return false;
        auto near = [](Cpoint2 p, Cpoint2 q) {
            return std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1;
        };
        for (size_t i = 0; i < world.size(); ++i) {
            const Cpoint2 a = seen(world[i].first), b = seen(world[i].second);
            auto match = std::find_if(drawn.begin(), drawn.end(), [&](const Segment& s) {
                // Both directions are tried because the expected ends are not sorted, while the
                // drawn ones are.
                return s.colour == colours[i] &&
                       ((near(s.a, a) && near(s.b, b)) || (near(s.a, b) && near(s.b, a)));
            });
            if (match == drawn.end()) return false;
            drawn.erase(match);
        }
        return true;
    }

    Cdd display;
    RecordingRenderer renderer;
    // Declared after the renderer it points at, so it is destroyed before it.
    Cpipeline3d pipeline;
    Ccamera view;
};

TEST_F(SkelWindowDrawing, AHiddenWindowDrawsNothingAndKeepsItsRedrawFlag) {
    renderer.calls.clear();
    window.requestRedraw();
    // A hidden window keeps the request for the moment it is shown again, so the flag is still 1
    // afterwards.
    window.render(16, false, {});
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_EQ(window.needsRedraw(), 1);
    window.clearRedraw();
    // Visible alone is not enough to draw; it takes an active window or a request for a redraw.
    window.render(16, true, {});  // neither active nor asked
    EXPECT_TRUE(renderer.calls.empty());
    window.requestRedraw();
    window.render(16, true, {});
    EXPECT_FALSE(renderer.calls.empty());
    EXPECT_EQ(window.needsRedraw(), 0);
}

TEST_F(SkelWindowDrawing, AFrameClearsAboveTheStripAndDrawsTheStripInAnimationMode) {
    renderer.calls.clear();
    // An active window draws without a request, so none is made here.
    window.onActivate(true);
    window.render(16, true, {});
    ASSERT_FALSE(renderer.callsOf(RenderCall::fill).empty());
    const RenderCall clear = renderer.callsOf(RenderCall::fill)[0];
    EXPECT_EQ((std::vector<int>{clear.x, clear.y, clear.x1, clear.y1}),
              (std::vector<int>{0, 0, 640, 480}));
    EXPECT_EQ(clear.colour, makeColour(128, 128, 128));
    EXPECT_EQ(renderer.callsOf(RenderCall::fill).size(), 1u);

    enterAnim();
    renderer.calls.clear();
    window.render(16, true, {});
    const std::vector<RenderCall> fills = renderer.callsOf(RenderCall::fill);
    // Checked with ASSERT because the first two fills are indexed below.
    ASSERT_GE(fills.size(), 3u);
    // The strip takes the bottom 24 rows, so the clear ends at 480 - 24 = 456, where the strip's
    // frame begins.
    EXPECT_EQ((std::vector<int>{fills[0].x, fills[0].y, fills[0].x1, fills[0].y1}),
              (std::vector<int>{0, 0, 640, 456}));
    EXPECT_EQ(fills[1].y, 456);  // the strip's frame
}

TEST_F(SkelWindowDrawing, TheStripShowsKeysMarkersTheDraggedKeyAndTheBlink) {
    enterAnim();
    keyAt(2);
    keyAt(5);
    // With slot 0 in the centre, slot 97 of 100 shows three cells to the left, at 320 - 36 = 284.
    // Reached only by wrapping, it is drawn in the paler colours.
    keyAt(97);
    anim().markers[0] = 3;
    anim().markers[1] = 98;
    window.draggedKey = 5;
    window.highlightedSlot = 2;
    window.highlightTimer = 130;  // in the dark half of the blink
    pipeline.setViewport(0, 0, 640, 480);
    // Called directly, so no clear or scene drawing mixes with the recorded calls.
    window.drawStrip();

    struct Fill {
        int x0, y0, x1, y1;
        Ccolour colour;
    };
    // Cells in drawing order: right of the centre then left, outwards. The blinking key at
    // slot 2 has no box.
    const Fill expected[] = {
        {1, 456, 640, 479, makeColour(196, 192, 184)},    // the frame
        {8, 460, 632, 475, makeColour(255, 255, 255)},    // the well
        {293, 463, 300, 472, makeColour(255, 192, 192)},  // marker 1 at slot 98, left, out of range
        {353, 463, 360, 472, makeColour(192, 0, 0)},      // marker 0 at slot 3
        {279, 461, 290, 474, makeColour(192, 192, 255)},  // key 97, left, out of range
        {375, 461, 386, 474, makeColour(0, 192, 0)},      // the dragged key 5
    };
    const std::vector<RenderCall> fills = renderer.callsOf(RenderCall::fill);
    // The count is settled first, so the loop cannot read past the expected fills.
    ASSERT_EQ(fills.size(), std::size(expected));
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_EQ(
            (std::vector<int>{fills[i].x, fills[i].y, fills[i].x1, fills[i].y1}),
            (std::vector<int>{expected[i].x0, expected[i].y0, expected[i].x1, expected[i].y1}))
            << i;
        EXPECT_EQ(fills[i].colour, expected[i].colour) << i;
    }

    // 12 bevel lines, the cursor's 4, and 26 cells on each side.
    const std::vector<Segment> drawn = lines();
    EXPECT_EQ(drawn.size(), 12u + 4u + 52u);
    struct Tick {
        int x, top, bottom;
        Ccolour colour;
    };
    const Ccolour black = makeColour(0, 0, 0), white = makeColour(255, 255, 255);
    // A tick stands at 320 + 12 * slot: slot 2 at 344, slot 10 at 440, slot -10 at 200. Slots -10,
    // 0 and 10 have the long tick of rows 464 to 472, the others here the short one.
    const Tick ticks[] = {
        {320, 464, 472, black},                      // slot 0: the long tick
        {344, 467, 469, black},                      // slot 2 blinking: the plain tick
        {380, 467, 469, white},                      // a key
        {284, 467, 469, white},                      // key 97
        {296, 467, 469, makeColour(200, 200, 200)},  // marker 1's grey
        {200, 464, 472, makeColour(192, 192, 192)},  // unwrapped slot -10, out of range
        {440, 464, 472, black},                      // slot 10
    };
    for (const Tick& t : ticks) {
        const bool found = std::any_of(drawn.begin(), drawn.end(), [&](const Segment& s) {
            return s.a.x == t.x && s.b.x == t.x && s.a.y == t.top && s.b.y == t.bottom &&
                   s.colour == t.colour;
        });
        EXPECT_TRUE(found) << "tick at " << t.x;
    }
    // The cursor is orange while a key is dragged.
    const int orange = int(std::count_if(drawn.begin(), drawn.end(), [](const Segment& s) {
        return s.colour == makeColour(255, 200, 0);
    }));
    EXPECT_EQ(orange, 4);
}

TEST_F(SkelWindowDrawing, TheGizmoHasTwoAxisLinesAndAClosedCircleAboutItsAxis) {
    constexpr float kPi = 3.14159265f;
    const Ccolour grey = colourFrom565(0xE71C);
    const Cvector3 at(100, 50, 0);
    // Near and to one side, so that no circle is seen edge on.
    view.position = Cvector3(-200, 450, -1000);
    for (int axis = 0; axis < 3; ++axis) {
        window.gizmoAxis = axis;
        renderer.calls.clear();
        // The gizmo's lines wait in the face queue and reach the renderer through the flush, so
        // the frame is opened and flushed by hand.
        pipeline.beginFrame(1);
        window.drawRotationGizmo(at, Cvector3(), view);
        pipeline.faceQueue().flush();
        pipeline.endFrame();
        // The circle's point at angle a about the axis, from (0, 0, 256) or, about z, (256, 0, 0),
        // turning one way or the other.
        float sense = 1;
        // Reads sense by reference, so changing it below turns the same function round. A step is
        // pi / 32, which makes 64 steps a full circle.
        auto circle = [&](int i) {
            const float a = sense * float(i) * kPi / 32.0f, c = 256 * std::cos(a),
                        s = 256 * std::sin(a);
            if (axis == 0) return at + Cvector3(0, s, c);
            if (axis == 1) return at + Cvector3(s, 0, c);
            return at + Cvector3(c, s, 0);
        };
        std::vector<std::pair<Cvector3, Cvector3>> world;
        // The two axes other than the gizmo's own are drawn, each from -256 to 256 about the
        // centre.
        for (int other = 0; other < 3; ++other) {
            if (other == axis) continue;
            Cvector3 end;
            (other == 0 ? end.x : other == 1 ? end.y : end.z) = 256;
            world.push_back({at - end, at + end});
        }
        const size_t axes = world.size();
        auto segments = [&] {
            // Keeps the two axis lines and drops the circle of the previous call, so the lambda
            // can be used once for each sense.
            world.resize(axes);
            // 65 segments on a circle of 64: the last runs from step 64 to 65, over the first one
            // again.
            for (int i = 0; i < 65; ++i) world.push_back({circle(i), circle(i + 1)});
            return world;
        };
        const std::vector<Ccolour> colours(axes + 65, grey);
        const bool one = drawnAre(segments(), colours);

        sense = -1;
        const bool other = drawnAre(segments(), colours);
        // The last segment repeats the first, so only one sense matches.
        EXPECT_NE(one, other) << "axis " << axis;
    }
}

TEST_F(SkelWindowDrawing, TheGroundGridHasThirteenAndFiveLines) {
    // From z -6000 the camera has the nearest end of the grid, at z -2048, 3952 ahead, far beyond
    // the near plane of 256, so no line is cut short.
    pipeline.beginFrame(1);
    window.drawGroundGrid(view);
    pipeline.faceQueue().flush();
    pipeline.endFrame();
    std::vector<std::pair<Cvector3, Cvector3>> world;
    std::vector<Ccolour> colours;
    // Thirteen lines across at z -2048 to 4096, then five lengthwise at x -1024 to 1024, all 512
    // apart. The line through the origin has its own colour in both directions.
    for (int i = -4; i <= 8; ++i) {
        world.push_back({Cvector3(-1024, 0, 512.0f * i), Cvector3(1024, 0, 512.0f * i)});
        colours.push_back(colourFrom565(i == 0 ? 0xF79E : 0xB596));
    }
    for (int i = -2; i <= 2; ++i) {
        world.push_back({Cvector3(512.0f * i, 0, -2048), Cvector3(512.0f * i, 0, 4096)});
        colours.push_back(colourFrom565(i == 0 ? 0xF79E : 0xB596));
    }
    expectSegments(world, colours);
}

TEST_F(SkelWindowDrawing, OverlayLinesInTheCLocale) {
    // French writes a decimal comma, so the points in the expected rotation line show that the
    // text does not follow the process locale. Without such a locale installed the test still
    // runs, in the current one.
    ScopedLocale french({"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"});
    g_activeSkelName.set("figure");
    struct Case {
        const char* name;
        int selected;  // part index, -1 none
        int hovered;
        bool w, anim, noReach;
        std::vector<std::string> lines;
    };
    // The angles are printed from z to x, the reverse of the order in which the rotation (0.1,
    // 0.2, 0.3) holds them.
    const std::string rot = "rot    z: 0.300000 y: 0.200000 x: 0.100000";
    const Case cases[] = {
        {"nothing", -1, -1, false, false, false, {"[figure]"}},
        {"selected", 2, -1, false, false, false, {"[figure] part2", rot}},
        {"W over a part", 2, 1, true, false, false, {"[figure] part2 <- part1", rot}},
        {"W over nothing", -1, -1, true, false, false, {"[figure] ??? <- ???"}},
        {"animation", -1, -1, false, true, false, {"[figure]", "ani: walk (7)"}},
        {"no reach test",
         2,
         -1,
         false,
         false,
         true,
         {"[figure] part2", rot, "attention, 'd' est active"}},
    };
    for (const Case& c : cases) {
        window.animMode = c.anim ? 1 : 0;
        // Not a multiple of 20: 147 / 20 is cut to slot 7, the number shown after the animation's
        // name.
        window.currentTime = 147;
        window.noReachTest = c.noReach ? 1 : 0;
        window.selectedPart = c.selected >= 0 ? &character.parts[size_t(c.selected)] : nullptr;
        window.hoveredPart = c.hovered >= 0 ? &character.parts[size_t(c.hovered)] : nullptr;
        character.parts[2].rotation = Cvector3(0.1f, 0.2f, 0.3f);
        const CheldKeys held = c.w ? CheldKeys{keyForLetter('w')} : CheldKeys{};
        // A new recorder for each case, so texts do not pile up from one to the next.
        platform::RecordingTextContext dc;
        window.drawOverlay(dc, held);
        std::vector<std::string> texts;
        for (const platform::RecordedText& t : dc.texts) {
            texts.push_back(t.text);
            EXPECT_EQ(t.x, 2);
            // The row follows from the kind of line, not from its place in the list: the rotation
            // stays at 34 even when no animation line stands above it.
            const int row = t.text.starts_with("ani")         ? 18
                            : t.text.starts_with("rot")       ? 34
                            : t.text.starts_with("attention") ? 50
                                                              : 2;
            EXPECT_EQ(t.y, row) << t.text;
            EXPECT_FALSE(t.opaque);
            EXPECT_EQ(std::vector<int>({t.r, t.g, t.b}), std::vector<int>({255, 255, 255}));
        }
        EXPECT_EQ(texts, c.lines) << c.name;
    }
    // The name is global and would otherwise still be set in later tests.
    g_activeSkelName.set("");
}

}  // namespace
