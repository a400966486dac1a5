// What the Skel window draws each frame: the character, the selected part with its silhouette and
// rotation gizmo, the bones and the previous key's ghost, the ground grid, the timeline strip, the
// axis and chain test displays and the overlay lines.
#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>

#include "character/PoseMath.h"
#include "character/SkelInstance.h"
#include "character/SkelWindow.h"
#include "engine/Cdd.h"
#include "engine/Pipeline3d.h"
#include "foundation/NumberText.h"
#include "platform/HeldKeys.h"
#include "platform/KeyCodes.h"
#include "platform/TextContext.h"

using namespace pose_math;

namespace {

constexpr uint16_t kGizmoColour = 0xE71C;
constexpr uint16_t kGridAxisColour = 0xF79E;
constexpr uint16_t kGridColour = 0xB596;
constexpr float kGizmoRadius = 256.0f;
// At pi/32 a step, 64 segments close the circle; the 65th draws the first one again.
constexpr int kGizmoSegments = 65;

// Keeps the top 5, 6 and 5 bits of the channels: (248, 0, 0) gives 0xF800 and (0, 248, 0) gives
// 0x07C0.
constexpr uint16_t to565(int r, int g, int b) {
    return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
constexpr uint16_t kAxisColours[3] = {to565(248, 0, 0), to565(0, 248, 0), to565(0, 0, 248)};
constexpr uint16_t kChainColour = to565(0, 248, 0);
constexpr uint16_t kTargetColour = to565(248, 0, 0);

// The strip's frame in the desktop's classic colours, fixed so that every desktop shows the same
// strip: the active border, button shadow, button highlight and window colours.
const Ccolour kBorder = makeColour(212, 208, 200);
const Ccolour kShadow = makeColour(128, 128, 128);
const Ccolour kLight = makeColour(255, 255, 255);
const Ccolour kWell = makeColour(255, 255, 255);
const Ccolour kBlack = makeColour(0, 0, 0);

// A channel below 16 comes out bright, 10 as 250; the border's 212, 208, 200 gives 196, 192, 184.
Ccolour darkened(Ccolour c) {
    // Byte arithmetic, wrapping as the bytes do.
    return makeColour(uint8_t(c.r - 16), uint8_t(c.g - 16), uint8_t(c.b - 16));
}

const Ccolour kMarkerIn[kMarkerCount] = {makeColour(192, 0, 0), makeColour(192, 192, 0),
                                         makeColour(192, 0, 192), makeColour(0, 192, 192)};
const Ccolour kMarkerOutRight[kMarkerCount] = {makeColour(255, 192, 192), makeColour(192, 192, 255),
                                               makeColour(192, 255, 192),
                                               makeColour(255, 192, 192)};
const Ccolour kMarkerOutLeft = makeColour(255, 192, 192);
const Ccolour kMarkerTicks[kMarkerCount] = {makeColour(255, 255, 255), makeColour(200, 200, 200),
                                            makeColour(150, 150, 150), makeColour(100, 100, 100)};

void outline(Cpipeline3d& pipe, int x0, int y0, int x1, int y1, Ccolour colour) {
    pipe.drawLine(x0, y0, x1, y0, colour);
    pipe.drawLine(x1, y0, x1, y1, colour);
    pipe.drawLine(x1, y1, x0, y1, colour);
    pipe.drawLine(x0, y1, x0, y0, colour);
}

// The joint of a part in the world: the root position added.
Cvector3 jointOf(const CskelInstance& character, const CskelPart& part) {
    return character.rootPosition + part.worldPosition();
}

std::string partName(const CskelPart* part) {
    return part ? std::string(part->name.view()) : "???";
}

}  // namespace

// The pipeline takes points relative to the camera, so the position is subtracted here and only
// the rotation is handed on.
void CskelWindow::worldLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const {
    g_pipeline->drawLine3d(a - camera.position, b - camera.position, colour, camera.rotation);
}

// Steps the pose first, then draws the selection, the strip and the text over the scene. An early
// return leaves the redraw mark set, so the frame is still due once the window can draw.
void CskelWindow::render(float dt, bool visible, const CheldKeys& keys) {
    if (!visible || !(activeFlag || redrawFlag) || !g_pipeline || !display) return;
    Cpipeline3d& pipe = *g_pipeline;
    const int w = drawnWidth();
    const int h = drawnHeight();
    pipe.setViewport(0, 0, w, h);
    pipe.setFocal(float(viewWidth), float(viewWidth));
    pipe.fillRect(0, 0, w, animMode ? h - kStripHeight : h, background);

    pipe.beginFrame(1);
    frameStep(dt, keys);
    if (animMode && groundGrid) drawGroundGrid(camera);
    pipe.faceQueue().flush();
    pipe.endFrame();

    if (selected()) drawSelection(keys);
    if (currentAnim()) {
        drawStrip();
        if (hasCharacter()) {
            drawAxisDisplay(keys);
            drawChainTests();
        }
        // drawStrip began this frame and left it open so that the axis and chain lines join it.
        pipe.faceQueue().flush();
        pipe.endFrame();
    }
    if (platform::TextContext* dc = display->getDC()) {
        drawOverlay(*dc, keys);
        display->releaseDC();
    }
    display->showInWindow(0, 0, surface);
    clearRedraw();
}

void CskelWindow::drawSelection(const CheldKeys& keys) {
    Cpipeline3d& pipe = *g_pipeline;
    CskelPart& part = *selected();
    pipe.beginFrame(1);
    part.drawSilhouette(camera, character->rootPosition, character->rootRotation,
                        makeColour(255, 255, 255));
    const bool moving = keys.held(platform::keyForLetter('f')) ||
                        keys.held(platform::keyForLetter('g')) ||
                        keys.held(platform::keyForLetter('h'));
    if (!moving) {
        // part.world has to be inverted to read the part's place and angles; the root position,
        // which it leaves out, is added.
        const Cmatrix34 toWorld = inverseOf(part.world);
        drawRotationGizmo(character->rootPosition + toWorld.position(), anglesOf(toWorld), camera);
    }
    if (bones) character->drawBones(camera);
    if (currentAnim() && ghostOn) drawGhost();
    pipe.faceQueue().flush();
    pipe.endFrame();
}

// Borrows the live character for the ghost: its pose is saved, replaced by the previous key's,
// outlined and put back, so later drawing does not start from the ghost's pose.
void CskelWindow::drawGhost() {
    Canim& anim = *currentAnim();
    int32_t distance = 0;
    // The search starts one slot back so that a key at the current time is not met first; from
    // slot 0 that is -1, hence the wrapping. A negative result means there is no ghost to draw.
    const int k = anim.prevKey(anim.wrapSlot(anim.slotOfTime(currentTime) - 1), distance);
    if (k < 0) return;
    CanimKey saved;
    saved.capturePose(*character);
    anim.poseAt(*character, timeOfSlot(k), false);
    character->drawOutlines(camera);
    saved.applyPose(*character);
}

// Draws the two axes other than gizmoAxis as crossing lines, 256 units to each side, and a circle
// around gizmoAxis. Points are built in the part's own axes and turned by rotation.
void CskelWindow::drawRotationGizmo(const Cvector3& position, const Cvector3& rotation,
                                    const Ccamera& view) const {
    const Cmatrix34 r = euler(rotation);
    auto line = [&](const Cvector3& a, const Cvector3& b) {
        g_pipeline->drawLine3d(position + r.rotate(a) - view.position,
                               position + r.rotate(b) - view.position, kGizmoColour, view.rotation);
    };
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == gizmoAxis) continue;
        const Cvector3 end = alongAxis(axis, kGizmoRadius);
        line(end * -1.0f, end);
    }
    // The first point must lie at right angles to the turning axis: z serves for x and y, and x
    // for z.
    const Cvector3 start =
        gizmoAxis == 2 ? Cvector3(kGizmoRadius, 0, 0) : Cvector3(0, 0, kGizmoRadius);
    auto around = [&](int step) {
        const float a = float(step) * std::numbers::pi_v<float> / 32.0f;
        return euler(alongAxis(gizmoAxis, a)).rotate(start);
    };
    Cvector3 from = start;
    for (int i = 1; i <= kGizmoSegments; ++i) {
        const Cvector3 to = around(i);
        line(from, to);
        from = to;
    }
}

void CskelWindow::drawGroundGrid(const Ccamera& view) const {
    auto line = [&](const Cvector3& a, const Cvector3& b, int i) {
        g_pipeline->drawLine3d(a - view.position, b - view.position,
                               i == 0 ? kGridAxisColour : kGridColour, view.rotation);
    };
    // Each set of lines ends on the outermost lines of the other: 512 * -4 and 512 * 8 are the z
    // limits -2048 and 4096, and 512 * 2 is the x limit 1024. Index 0 is the line through the
    // origin.
    for (int i = -4; i <= 8; ++i)
        line(Cvector3(-1024, 0, 512.0f * i), Cvector3(1024, 0, 512.0f * i), i);
    for (int i = -2; i <= 2; ++i)
        line(Cvector3(512.0f * i, 0, -2048), Cvector3(512.0f * i, 0, 4096), i);
}

// Leaves the frame it begins open for render to close. It may also move timelineCentre, so the
// cursor is worked out before the cells that read the centre.
void CskelWindow::drawStrip() {
    Cpipeline3d& pipe = *g_pipeline;
    Canim& anim = *currentAnim();
    const int w = drawnWidth();
    const int h = drawnHeight();
    pipe.fillRect(1, h - 24, w, h - 1, darkened(kBorder));
    pipe.fillRect(8, h - 20, w - 8, h - 5, kWell);
    pipe.beginFrame(1);

    struct Bevel {
        int x0, y0, x1, y1;  // y measured up from h
        Ccolour colour;
    };
    const Bevel bevels[] = {
        {0, 26, w, 26, kBorder},        {0, 25, w, 25, kLight},      {0, 25, 0, 0, kLight},
        {1, 0, w, 0, kShadow},          {8, 22, w - 8, 22, kShadow}, {8, 21, w - 8, 21, kBlack},
        {7, 22, 7, 4, kShadow},         {8, 20, 8, 4, kBlack},       {w - 7, 20, w - 7, 4, kLight},
        {w - 8, 20, w - 8, 6, kBorder}, {8, 4, w - 8, 4, kLight},    {9, 5, w - 9, 5, kBorder},
    };
    for (const Bevel& b : bevels) pipe.drawLine(b.x0, h - b.y0, b.x1, h - b.y1, b.colour);

    int k = 0;
    // k is the current time's cell offset from the middle. When that cell is off the strip, the
    // strip is centred on the current time, which puts the cursor at offset 0.
    if (!isSlotVisible(k)) {
        timelineCentre = currentTime;
        k = 0;
    }
    const int c = w / 2;
    outline(pipe, c + kCellWidth * k - 6, h - 20, c + kCellWidth * k + 6, h - 6,
            draggedKey >= 0 ? makeColour(255, 200, 0) : makeColour(255, 0, 0));

    const int n = (w - 16) / kCellWidth;
    const int centreSlot = anim.slotOfTime(timelineCentre);
    // An animation without slots counts as one, so the remainder below never divides by zero.
    const int count = std::max(anim.keySlotCount, 1);
    auto cell = [&](int x, int u, bool right) {
        // Wraps slots on both sides into 0..count-1: with 20 slots, -3 becomes 17 and 23 becomes
        // 3.
        const int s = int(((int64_t(u) % count) + count) % count);
        // A tenth slot gets the taller tick, from h - 16 to h - 8; the others run from h - 13 to h
        // - 11.
        const int inset = u % 10 == 0 ? 4 : 7;
        // Cells beyond the ends repeat the animation in paler colours, so the unwrapped u is
        // tested here, not s.
        const bool inRange = u >= 0 && u < anim.keySlotCount;
        const Ccolour plainTick = inRange ? kBlack : makeColour(192, 192, 192);
        int marker = -1;
        for (int m = 0; m < kMarkerCount && marker < 0; ++m)
            if (anim.markers[m] == s) marker = m;
        Ccolour colour;
        // The dragged key's green wins over a marker's colour, and that over plain blue. It shows
        // only where a box is filled below.
        if (s == draggedKey)
            colour = inRange ? makeColour(0, 192, 0) : makeColour(192, 255, 192);
        else if (marker >= 0)
            colour =
                inRange ? kMarkerIn[marker] : (right ? kMarkerOutRight[marker] : kMarkerOutLeft);
        else
            colour = inRange ? makeColour(0, 0, 128) : makeColour(192, 192, 255);
        Ccolour tick = plainTick;
        if (anim.key(s)) {
            // The highlighted key blinks with a period of 100: at timer 120 the remainder 20
            // leaves its box out, at 170 the box is back.
            if (!(s == highlightedSlot && highlightTimer % 100 < 50)) {
                pipe.fillRect(x - 5, h - 19, x + 6, h - 6, colour);
                tick = kLight;
            }
        } else if (marker >= 0) {
            pipe.fillRect(x - 3, h - 17, x + 4, h - 8, colour);
            tick = kMarkerTicks[marker];
        }
        pipe.drawLine(x, h - 20 + inset, x, h - 4 - inset, tick);
    };
    for (int i = 0; i < n / 2; ++i) {
        cell(c + kCellWidth * i, centreSlot + i, true);
        cell(c - kCellWidth * i, centreSlot - i, false);
    }
}

// The first held key of x, y and z wins, as the return ends the loop. The line follows the
// character's own axis, turned by the root rotation.
void CskelWindow::drawAxisDisplay(const CheldKeys& keys) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!keys.held(platform::keyForLetter(char('x' + axis)))) continue;
        const Cvector3& root = character->rootPosition;
        worldLine(root, root + euler(character->rootRotation).rotate(alongAxis(axis, 512.0f)),
                  kAxisColours[axis]);
        return;
    }
}

// Besides drawing, a running test changes the pose on each call. It needs a part with a parent,
// and two of the tests a grandparent too; chainTest goes before parentSpin, and that before
// grandparentSpin.
void CskelWindow::drawChainTests() {
    CskelPart* p = selected();
    CskelPart* q = p ? p->parent : nullptr;
    if (!q) return;
    CskelPart* g = q->parent;
    const Cmatrix34 spin = euler(Cvector3(0, 0, 0.1f));
    // Puts the inverse of the spin before the child's rotation, so the child keeps its orientation
    // while its parent turns. The spin's angle must match the one given to rotateBy below.
    auto keepInWorld = [&](CskelPart& child) {
        child.rotation = anglesOf(then(inverseOf(spin), euler(child.rotation)));
    };
    const Cvector3& root = character->rootPosition;
    if (chainTest) {
        if (!g) return;
        worldLine(jointOf(*character, *g), jointOf(*character, *p), kChainColour);
        // Copied before the turn, because p is to keep its world orientation: once g and then q
        // are refreshed, p's rotation is worked out from q's new world and this copy.
        const Cmatrix34 copy = p->world;
        if (g->parent) g->parent->updateWorld();
        p->turnGrandparent(p->chainEndDirection(), 0.1f);
        g->updateWorldOnly();
        q->updateWorldOnly();
        p->rotation = anglesOf(then(rotationOnly(inverseOf(q->world)), copy));
        // Brings the world matrices up to date with p's new rotation before the second line is
        // drawn.
        g->updateWorld();
        worldLine(jointOf(*character, *q), root + targetPoint, kTargetColour);
    } else if (parentSpin) {
        // Only p is corrected, so other children of q turn with it; the grandparent test corrects
        // the whole list of g's children.
        q->rotateBy(Cvector3(0, 0, 0.1f));
        keepInWorld(*p);
    } else if (grandparentSpin) {
        if (!g) return;
        g->rotateBy(Cvector3(0, 0, 0.1f));
        for (CskelPart* child = g->firstChild; child; child = child->nextSibling)
            keepInWorld(*child);
    }
}

void CskelWindow::drawOverlay(platform::TextContext& dc, const CheldKeys& keys) const {
    dc.setBackgroundMode(platform::TextContext::Background::transparent);
    dc.setTextColour(255, 255, 255);
    const std::string skel = "[" + std::string(g_activeSkelName.view()) + "]";
    CskelPart* part = selected();
    if (keys.held(platform::keyForLetter('w')))
        dc.textOut(2, 2, skel + " " + partName(part) + " <- " + partName(hovered()));
    else if (part)
        dc.textOut(2, 2, skel + " " + partName(part));
    else
        dc.textOut(2, 2, skel);
    if (const Canim* anim = currentAnim()) {
        std::string line = "ani: " + std::string(anim->name.view()) + " (";
        appendInt(line, currentTime / 20);
        dc.textOut(2, 18, line + ")");
    }
    // The lines below, the warning among them, appear only with a part selected.
    if (!part) return;
    character->updateWorld();
    std::string rotation = "rot    z: ";
    appendFixed(rotation, part->rotation.z);
    rotation += " y: ";
    appendFixed(rotation, part->rotation.y);
    rotation += " x: ";
    appendFixed(rotation, part->rotation.x);
    dc.textOut(2, 34, rotation);
    if (noReachTest) dc.textOut(2, 50, "attention, 'd' est active");
}
