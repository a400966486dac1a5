/*
 * Turns mouse, key and wheel events into changes of the character's pose, the camera and one
 * animation of the bank. Events act at once on shared state such as the current time, the drag
 * flags and the selected part, while frameStep carries on whatever lasts: playing, scrubbing, the
 * highlight's countdown and the camera's target. currentAnim yields null outside animation mode,
 * and the timeline code takes that as its signal to do nothing. The part under the mouse comes
 * from the last frame's render, so clicks that select or toggle a part depend on a frame having
 * run. Changes to the current time are mostly followed by poseAt, which brings the character into
 * step with it.
 */
#include "character/SkelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "character/PoseMath.h"
#include "character/SkelInstance.h"
#include "engine/Cdd.h"
#include "platform/HeldKeys.h"
#include "platform/KeyCodes.h"

using namespace pose_math;

Cvector3 g_rotationClipboard;
// The message a wheel driver of old registered; the input hook takes it as a wheel roll.
int32_t g_wheelRollMsg = 0xC000;
int32_t g_wheelSupport = 0;

namespace {

constexpr int kLetter(char c) {
    return platform::keyForLetter(c);
}

bool ctrlHeld(const CheldKeys& keys) {
    return keys.held(platform::kKeyControl);
}
bool shiftHeld(const CheldKeys& keys) {
    return keys.held(platform::kKeyShift);
}

// 'X', 'Y' or 'Z' as the axis 0, 1, 2 first held in that order, else -1.
int heldAxis(const CheldKeys& keys) {
    // Relies on the codes of x, y and z being consecutive. With X and Z both held the result is 0.
    for (int axis = 0; axis < 3; ++axis)
        if (keys.held(kLetter(char('x' + axis)))) return axis;
    return -1;
}

// C++ gives a remainder the sign of the dividend, so -1 % 50 is -1; adding n makes it 49, the last
// slot. n must be positive, which callers ensure with a minimum of 1.
int64_t floorModulo(int64_t a, int64_t n) {
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

// These three work on heldTime. A step needs more than 250 ms, so a press that starts at 500 acts
// on the very next frame, while 220 after the strip has moved imposes a pause of just over 30 ms.
constexpr int kScrubDelayMs = 250;
constexpr float kScrubStartMs = 500.0f;
constexpr float kCentreMovedMs = 220.0f;
constexpr int kSetBlinkMs = 500;
constexpr int kMoveBlinkMs = 250;
constexpr float kTargetStep = 50.0f;
constexpr int kBackgroundStep = 30;

}  // namespace

CskelWindow::CskelWindow() : character(&g_skelInstance) {
    // The reset comes first so that the type and distance set below are the ones that stand.
    camera.reset();
    camera.type = Ccamera::USER;
    camera.pan = Cvector3(0, 0, -3540.0f);
}

CskelWindow::~CskelWindow() = default;

// An axis other than 0 or 1 sets z, so callers must rule out -1 first.
Cvector3 CskelWindow::alongAxis(int axis, float length) {
    Cvector3 v;
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = length;
    return v;
}

// --- Parts and poses

CskelPart* CskelWindow::validPart(CskelPart* part) const {
    // Guards against a selection or hover that outlived its parts: the pointer is handed out only
    // if its address lies within the present array, and is never dereferenced here.
    if (!part || !character || character->parts.empty()) return nullptr;
    const CskelPart* first = character->parts.data();
    return part >= first && part < first + character->parts.size() ? part : nullptr;
}

bool CskelWindow::hasCharacter() const {
    return character && !character->parts.empty();
}

void CskelWindow::takeUndoPose() {
    if (hasCharacter()) undoPose.capturePose(*character);
}

Canim* CskelWindow::currentAnim() const {
    // The index is checked as well as the mode, because both are public fields that can be set
    // separately.
    if (!animMode || animIndex < 0 || animIndex >= kMaxAnims) return nullptr;
    return &g_anims[animIndex];
}

void CskelWindow::poseAt(int32_t time) {
    if (Canim* anim = currentAnim(); anim && hasCharacter()) anim->poseAt(*character, time, false);
}

// --- Entry points

void CskelWindow::reposeAtTime() {
    if (hasCharacter() && animMode) poseAt(currentTime);
}

// Unlike the right double click, which only clears the mode, this also drops the selection.
void CskelWindow::leaveAnim() {
    animMode = 0;
    selectedPart = nullptr;
}

void CskelWindow::forgetParts() {
    selectedPart = nullptr;
    hoveredPart = nullptr;
}

void CskelWindow::showAnim(int index) {
    // A refused index leaves animIndex and the times as they were; only the mode is switched off.
    if (!hasCharacter() || index < 0 || index >= kMaxAnims) {
        animMode = 0;
        return;
    }
    // Mode and index must be set before poseAt, which finds its animation through currentAnim.
    animMode = 1;
    animIndex = index;
    timelineCentre = 0;
    currentTime = 0;
    poseAt(0);
}

void CskelWindow::onSize(int width, int height) {
    // A window reported as 0 by 0 is kept as 256 by 256, so the stored size never falls to zero.
    viewWidth = std::max(width, kMinimumSide);
    viewHeight = std::max(height, kMinimumSide);
}

int CskelWindow::onWheel(int32_t delta, bool shift) {
    // Integer division drops part notches: a delta of 240 moves the camera 256 units, or 128 with
    // Shift, and a delta of 60 moves it none.
    const int notches = delta / 120;
    camera.pan.z += float(notches * (shift ? 64 : 128));
    return 0;
}

// --- Timeline geometry

int CskelWindow::drawnWidth() const {
    return display && display->width() > 0 ? std::min(viewWidth, display->width()) : viewWidth;
}

int CskelWindow::drawnHeight() const {
    return display && display->height() > 0 ? std::min(viewHeight, display->height()) : viewHeight;
}

bool CskelWindow::inStrip(int y) const {
    // With a drawn height of 480 the strip begins at y 457. A true result also promises that
    // currentAnim is not null, which the mouse handlers rely on.
    return currentAnim() && y > drawnHeight() - kStripHeight;
}

int CskelWindow::slotAtX(int x) const {
    const Canim* anim = currentAnim();
    if (!anim) return -1;
    const int centre = drawnWidth() / 2;
    // The 6 is half a cell, so that cell 0 is centred on the middle. At width 640 the centre is
    // 320: x from 315 to 325 gives 0, 326 gives 1 and 314 gives -1.
    const int k = x > centre ? (x - centre + 6) / kCellWidth : (x - centre - 6) / kCellWidth;
    // A true modulo: a strip wider than a short animation spans it more than once.
    return int(floorModulo(int64_t(anim->slotOfTime(timelineCentre)) + k,
                           std::max(anim->keySlotCount, 1)));
}

int CskelWindow::isSlotVisible(int& k) const {
    k = 0;
    const Canim* anim = currentAnim();
    if (!anim) return 0;
    const int c = anim->slotOfTime(timelineCentre);
    const int s = anim->slotOfTime(currentTime);
    const int count = std::max(anim->keySlotCount, 1);
    // Searches outward from the centre, right before left, so a slot that appears more than once
    // yields its nearest cell. At width 640 i runs from 0 to 25. With 50 slots, centre 48 and
    // current slot 1, the match comes at i = 3, as 51 wraps to 1.
    for (int i = 0; i < (drawnWidth() - 16) / 24; ++i) {
        if (s == floorModulo(int64_t(c) + i, count)) {
            k = i;
            return 1;
        }
        if (s == floorModulo(int64_t(c) - i, count)) {
            k = -i;
            return 1;
        }
    }
    return 0;
}

// --- The frame step

void CskelWindow::frameStep(float dt, const CheldKeys& keys) {
    // While Ctrl or an axis key stays down, several drags share the one undo pose taken at the
    // first. Letting go of them all lets the next press take a new one.
    if (undoTaken && !ctrlHeld(keys) && heldAxis(keys) < 0) undoTaken = 0;

    // The slot is cleared once the count falls below zero, so idle frames simply settle back to
    // timer 0 and slot -1.
    highlightTimer = int(float(highlightTimer) - dt);
    if (highlightTimer < 0) {
        highlightTimer = 0;
        highlightedSlot = -1;
    }

    const bool play = keys.held(kLetter('r'));
    // Time moves before the camera and render, so both use the pose of this frame.
    if (scrubFlag || play) stepFrame(dt, keys);

    Cvector3 target;
    // With Shift during play the target stays at its default instead of following the root, so the
    // character can be seen travelling.
    const bool still = animMode && shiftHeld(keys) && (keys.held(platform::kKeySpace) || play);
    if (character && !still)
        target = Cvector3(character->rootPosition.x, 0, character->rootPosition.z);
    camera.updateView(target, character ? character->rootRotation : Cvector3());

    // Kept for the mouse and key events that arrive before the next frame.
    hoveredPart = character ? character->render(camera, mouseX, mouseY) : nullptr;
}

void CskelWindow::stepFrame(float dt, const CheldKeys& keys) {
    heldTime += dt;
    Canim* anim = currentAnim();
    if (heldTime <= float(kScrubDelayMs) || !anim) return;
    // Play with R wins over Space, and Space over scrubbing; each branch returns so that only one
    // of them moves the time in a frame.
    if (keys.held(kLetter('r'))) {
        anim->updateLoopEnd();
        currentTime = anim->wrapPlayTime(int32_t(float(currentTime) + dt));
        poseAt(currentTime);
        return;
    }
    if (keys.held(platform::kKeySpace)) {
        // Refreshed before the time is wrapped, since keys and markers can be edited between
        // frames.
        anim->updateLoopEnd();
        // At width 640, x from 321 upwards runs forwards and the rest backwards.
        const bool forward = mouseX > drawnWidth() / 2;
        currentTime = anim->wrapPlayTime(int32_t(float(currentTime) + (forward ? dt : -dt)));
        poseAt(currentTime);
        return;
    }
    // Scrubbing: the time follows the slot under the mouse by the shortest way round.
    const int slot = slotAtX(mouseX);
    // With 50 slots, the current one 48 and the mouse on 1, the raw difference is -47 but the
    // short way is 3 slots on, across the end.
    currentTime += timeOfSlot(anim->wrapSlotDelta(slot - anim->slotOfTime(currentTime)));
    currentTime = anim->wrapTime(currentTime);
    poseAt(currentTime);
    int k = 0;
    if (!isSlotVisible(k)) {
        const int n = (drawnWidth() - 16) / kCellWidth;
        const int d =
            anim->wrapSlotDelta(anim->slotOfTime(currentTime) - anim->slotOfTime(timelineCentre));
        // Puts the current slot on the outermost cell that isSlotVisible still accepts. At width
        // 640, n is 52 and the shift is 25 slots: a slot gone off the right gets a centre 25 slots
        // before it, one off the left a centre 25 slots after it.
        const int32_t shift = timeOfSlot(n / 2 - 1);
        if (d > 0) timelineCentre = currentTime - shift;
        if (d < 0) timelineCentre = currentTime + shift;
        timelineCentre = anim->wrapTime(timelineCentre);
        // Holds the next step back; otherwise the mouse, now over a different slot, would race the
        // strip along at every frame.
        heldTime = kCentreMovedMs;
    }
}

// --- Mouse

void CskelWindow::onLButtonDown(int x, int y, const CheldKeys& keys) {
    mouseX = x;
    mouseY = y;
    if (inStrip(y)) {
        Canim& anim = *currentAnim();
        draggedKey = -1;
        // With Space held the click leaves the time alone, because stepFrame then runs it from
        // where it stands.
        if (!keys.held(platform::kKeySpace)) {
            const int slot = slotAtX(x);
            // Only a slot that holds a key can be dragged, and only with Ctrl down at the press.
            if (ctrlHeld(keys) && anim.key(slot)) draggedKey = slot;
            if (slot >= 0) {
                currentTime = timeOfSlot(slot);
                poseAt(currentTime);
            }
        }
        heldTime = kScrubStartMs;
        scrubFlag = 1;
        return;
    }
    if (keys.held(kLetter('e'))) {
        if (CskelPart* part = hovered()) part->ikFlag = part->ikFlag ? 0 : 1;
        return;
    }
    if (keys.held(kLetter('w'))) {
        selectedPart = hovered();
        return;
    }
    dragX = x;
    dragY = y;
    dragFlag = 1;
    // Taken before the drag changes anything, so Backspace can return to the pose at the press.
    if (!undoTaken) {
        takeUndoPose();
        undoTaken = 1;
    }
}

void CskelWindow::onLButtonUp(int, int, const CheldKeys& keys) {
    dragFlag = 0;
    if (scrubFlag) {
        if (Canim* anim = currentAnim()) {
            const int s = anim->slotOfTime(currentTime);
            // Scrubbing ends on the start of a slot: anywhere within slot 7 becomes 140 ms.
            currentTime = timeOfSlot(s);
            // Ctrl must still be down at release, so letting it go first cancels the move. Shift
            // at release decides between copying and moving.
            if (draggedKey >= 0 && ctrlHeld(keys) && s != draggedKey) {
                if (shiftHeld(keys))
                    anim->copyKey(draggedKey, s);
                else
                    anim->moveKey(draggedKey, s);
                highlightedSlot = s;
                highlightTimer = kMoveBlinkMs;
            }
            draggedKey = -1;
            poseAt(currentTime);
        }
        draggedKey = -1;
    }
    scrubFlag = 0;
}

void CskelWindow::onRButtonDown(int x, int y) {
    if (inStrip(y)) {
        const int slot = slotAtX(x);
        if (slot >= 0) {
            currentTime = timeOfSlot(slot);
            // No poseAt comes before this: the pose on screen is what gets stored in the clicked
            // slot, so reposing first would overwrite the user's work.
            if (hasCharacter()) currentAnim()->setKey(*character, currentTime);
            highlightedSlot = slot;
            highlightTimer = kSetBlinkMs;
        }
        return;
    }
    dragX = mouseX = x;
    dragY = mouseY = y;
    dragFlag = 1;
}

void CskelWindow::onRButtonUp(int, int) {
    dragFlag = 0;
}

void CskelWindow::onRButtonDblClk(int, int) {
    animMode = 0;
}

void CskelWindow::onMouseMove(int x, int y, int buttons, const CheldKeys& keys) {
    mouseX = x;
    mouseY = y;
    // A scrub needs only the mouse position stored above, which stepFrame reads on the next frame.
    if (!dragFlag || scrubFlag) return;
    const int dx = x - dragX;
    const int dy = y - dragY;
    // The start point follows the mouse, so each move yields just the distance since the last one.
    dragX = x;
    dragY = y;
    if (buttons & kLeftButton)
        dragLeft(dx, dy, keys);
    else if (buttons & kRightButton)
        dragRight(dx, dy);
}

void CskelWindow::dragLeft(int dx, int dy, const CheldKeys& keys) {
    // The larger movement counts, with its sign: dx -8 and dy 3 give -8.
    const int d = std::abs(dx) > std::abs(dy) ? dx : dy;
    if (const int axis = heldAxis(keys); axis >= 0) {
        // The character moves along its own axis.
        if (hasCharacter())
            character->rootPosition =
                character->rootPosition +
                euler(character->rootRotation).rotate(alongAxis(axis, float(d)));
        return;
    }
    CskelPart* part = selected();
    if (ctrlHeld(keys) && part) {
        // 2048 pixels make half a turn, so a drag of 512 gives 45 degrees.
        const float angle = float(d) * std::numbers::pi_v<float> / 2048.0f;
        const Cmatrix34 turn = euler(alongAxis(gizmoAxis, angle));
        part->rotation = anglesOf(then(euler(part->rotation), turn));
        // With Shift the children keep their place in the world.
        if (shiftHeld(keys)) {
            // The turn is the last factor of the part's rotation and its inverse the first of each
            // child's, so the two cancel where they meet. Only direct children need this, as those
            // below them follow.
            const Cmatrix34 back = inverseOf(turn);
            for (CskelPart* c = part->firstChild; c; c = c->nextSibling)
                c->rotation = anglesOf(then(back, euler(c->rotation)));
        }
        return;
    }
    int moveAxis = -1;
    if (keys.held(kLetter('g')))
        moveAxis = 0;
    else if (keys.held(kLetter('h')))
        moveAxis = 1;
    else if (keys.held(kLetter('f')))
        moveAxis = 2;
    if (moveAxis >= 0 && part) {
        const float length = std::sqrt(float(dx * dx + dy * dy));
        // The full drag length with the sign of dx: 3 across and 4 down give 5, and -3 with 4
        // gives -5.
        const Cvector3 delta = alongAxis(moveAxis, dx >= 0 ? length : -length);
        if (noReachTest || part->canMoveChain(nullptr, delta)) part->moveChain(nullptr, delta);
        // The whole character's matrices, root rotation included, so that the next step's
        // reach test and move see the same ones the drawing does.
        character->updateWorld();
        targetPoint = part->worldPosition();
        return;
    }
    camera.mouseMove(dx, dy);
}

void CskelWindow::dragRight(int dx, int dy) {
    // Only the stronger direction acts, at 5 units a pixel. With g_wheelSupport at 0, dragging up
    // 10 pixels adds 50 to pan.z.
    const bool across = std::abs(dx) > std::abs(dy);
    if (g_wheelSupport) {
        if (across)
            camera.pan.z -= float(5 * dx);
        else
            camera.pan.y -= float(5 * dy);
    } else {
        if (across)
            camera.pan.y += float(5 * dx);
        else
            camera.pan.z -= float(5 * dy);
    }
}

// --- Keys

void CskelWindow::swapUndoPose() {
    if (!hasCharacter()) {
        undoPose = CanimKey();
        return;
    }
    // The present pose is captured before the old one is applied, so a second Backspace brings it
    // back.
    CanimKey current;
    current.capturePose(*character);
    undoPose.applyPose(*character);
    undoPose = std::move(current);
}

void CskelWindow::stepKeys(int direction, const CheldKeys& keys) {
    Canim* anim = currentAnim();
    if (!anim) return;
    const int slot = anim->slotOfTime(currentTime);
    if (shiftHeld(keys)) {
        int32_t distance = 0;
        // The search starts one slot away, or it would find the key at the current slot and never
        // move on. A negative result means no key, and the time stays.
        const int k = direction < 0 ? anim->prevKey(anim->wrapSlot(slot - 1), distance)
                                    : anim->nextKey(anim->wrapSlot(slot + 1), distance);
        if (k >= 0) currentTime = timeOfSlot(k);
    } else {
        currentTime += direction * anim->stepMs();
    }
    currentTime = anim->wrapTime(currentTime);
    poseAt(currentTime);
}

void CskelWindow::onKeyDown(int key, const CheldKeys& keys) {
    using namespace platform;
    Canim* anim = currentAnim();
    CskelPart* part = selected();
    // The 0 is only a filler; cases that use the slot check anim first.
    const int slot = anim ? anim->slotOfTime(currentTime) : 0;
    switch (key) {
        case kKeyBack:
            swapUndoPose();
            break;
        case kKeyTab:
            gizmoAxis = (gizmoAxis + 1) % 3;
            break;
        case kKeyLeft:
            stepKeys(-1, keys);
            break;
        case kKeyRight:
            stepKeys(1, keys);
            break;
        case kKeyDelete:
            if (anim) anim->deleteKey(slot);
            break;
        case kKey0:
            if (part) {
                takeUndoPose();
                part->rotation = part->restRotation;
            }
            break;
        case kKey0 + 5:
        case kKey0 + 6:
        case kKey0 + 7:
        case kKey0 + 8:
            if (anim) {
                // Keys 5 to 8 map to markers 0 to 3. Pressing the same key again on the same slot
                // removes the marker by setting -1.
                int32_t& marker = anim->markers[key - (kKey0 + 5)];
                marker = marker == slot ? -1 : slot;
            }
            break;
        case keyForLetter('a'):
            if (anim) {
                takeUndoPose();
                if (hasCharacter()) character->putOnGround();
            }
            break;
        case keyForLetter('b'):
            if (part) part->moveChain(nullptr, Cvector3());
            break;
        case keyForLetter('c'):
            // Shift is tested first, so with both keys held only the part's rotation is copied.
            if (shiftHeld(keys)) {
                if (part) g_rotationClipboard = part->rotation;
            } else if (ctrlHeld(keys) && hasCharacter()) {
                poseClipboard.capturePose(*character);
            }
            break;
        case keyForLetter('v'):
            if (shiftHeld(keys)) {
                if (part) {
                    takeUndoPose();
                    part->rotation = g_rotationClipboard;
                }
            } else if (ctrlHeld(keys) && hasCharacter()) {
                poseClipboard.applyPose(*character);
            }
            break;
        case keyForLetter('s'):
            if (anim) {
                if (hasCharacter()) anim->setKey(*character, currentTime);
                highlightedSlot = slot;
                highlightTimer = kSetBlinkMs;
            }
            break;
        case keyForLetter('p'):
            if (anim) ghostOn = !ghostOn;
            break;
        case keyForLetter('d'):
            noReachTest = !noReachTest;
            break;
        case keyForLetter('i'):
            parentSpin = !parentSpin;
            break;
        case keyForLetter('m'):
            bones = !bones;
            break;
        case keyForLetter('o'):
            grandparentSpin = !grandparentSpin;
            break;
        case keyForLetter('u'):
            chainTest = !chainTest;
            break;
        case keyForLetter('n'):
            targetPoint.y += kTargetStep;
            break;
        case keyForLetter('k'):
            targetPoint.y -= kTargetStep;
            break;
        case keyForLetter('l'):
            targetPoint.z += kTargetStep;
            break;
        case keyForLetter('j'):
            targetPoint.z -= kTargetStep;
            break;
        case keyForLetter('t'):
            targetPoint = Cvector3();
            break;
        case kKeyAdd:
            if (hasCharacter()) {
                // No selection starts at part 0, and the last part wraps round to it: with 20
                // parts, index 19 gives 20 % 20 = 0. The check above keeps the divisor from being
                // zero.
                const size_t next = part ? size_t(part - character->parts.data()) + 1 : 0;
                selectedPart = &character->parts[next % character->parts.size()];
            }
            break;
        case kKeyF1:
        case kKeyF1 + 1:
        case kKeyF1 + 2: {
            uint8_t& channel = key == kKeyF1       ? background.r
                               : key == kKeyF1 + 1 ? background.g
                                                   : background.b;
            const int step = shiftHeld(keys) ? -kBackgroundStep : kBackgroundStep;
            // Clamped as an int before narrowing: 248 + 30 is 278, which would wrap to 22 in a
            // byte instead of stopping at 255.
            channel = uint8_t(std::clamp(int(channel) + step, 0, 255));
            break;
        }
        case kKeyF1 + 3:
            groundGrid = !groundGrid;
            break;
        default:
            break;
    }
}
