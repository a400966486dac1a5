#pragma once

#include <cstdint>

#include "character/Anim.h"
#include "character/SkelWindowLink.h"
#include "engine/Camera.h"
#include "foundation/Colour.h"
#include "foundation/Vector3.h"
#include "platform/HeldKeys.h"

class Canim;
class Cdd;
class CskelInstance;
class CskelPart;

namespace platform {
class TextContext;
class ViewSurface;
}  // namespace platform

// The Skel window's own work, without any window system: it shows the posed character through its
// camera, lets the user select and pose parts with the mouse and held keys, and in animation mode
// edits one animation of the bank on a strip of key slots at the bottom of the view. The Qt window
// forwards its events here and calls render once per frame, each with the keys held at that moment
// as the key-state table gives them.
class CskelWindow : public CskelWindowLink {
public:
    static constexpr int kMinimumSide = 256;
    static constexpr int kStripHeight = 24;
    static constexpr int kCellWidth = 12;
    // Mouse buttons held during a move.
    enum Buttons : int { kLeftButton = 1, kRightButton = 2 };

    CskelWindow();
    ~CskelWindow() override;
    CskelWindow(const CskelWindow&) = delete;
    CskelWindow& operator=(const CskelWindow&) = delete;

    // --- State
    int redrawFlag = 0;
    int viewWidth = 640;
    int viewHeight = 480;
    int activeFlag = 0;
    Ccamera camera;
    int dragX = 0;
    int dragY = 0;
    int dragFlag = 0;
    CskelPart* selectedPart = nullptr;
    CskelPart* hoveredPart = nullptr;
    int mouseX = 0;
    int mouseY = 0;
    int gizmoAxis = 0;  // 0 x, 1 y, 2 z
    int32_t currentTime = 0;
    int32_t timelineCentre = 0;
    int animMode = 0;
    int animIndex = 0;
    int scrubFlag = 0;
    float heldTime = 0.0f;
    int highlightedSlot = -1;
    int highlightTimer = 0;
    int draggedKey = -1;
    int ghostOn = 1;
    CanimKey undoPose;
    CanimKey poseClipboard;
    int undoTaken = 0;
    int groundGrid = 1;
    Ccolour background = makeColour(128, 128, 128);
    Cvector3 targetPoint;
    int chainTest = 0;        // 'U'
    int parentSpin = 0;       // 'I'
    int grandparentSpin = 0;  // 'O'
    int bones = 0;            // 'M'
    int noReachTest = 0;      // 'D'

    // The posed character shown; tests give their own.
    CskelInstance* character;
    // Where frames are drawn and shown; without a display nothing is drawn.
    Cdd* display = nullptr;
    platform::ViewSurface* surface = nullptr;

    // --- What the character code and the pages call
    bool inAnimationMode() const override { return animMode != 0; }
    void reposeAtTime() override;
    void leaveAnim() override;
    void forgetParts() override;
    void requestRedraw() override { redrawFlag = 1; }
    int needsRedraw() const { return redrawFlag; }
    // A highlighted key blinks until its timer runs out; the spin toggles turn parts every frame.
    bool movesOnItsOwn() const { return highlightTimer > 0 || parentSpin || grandparentSpin; }
    void clearRedraw() { redrawFlag = 0; }
    // Enters animation mode on bank entry index, at time 0; without a character it leaves it.
    void showAnim(int index) override;
    int animationIndex() const override { return animMode ? animIndex : -1; }
    void selectPart(CskelPart* part) override {
        selectedPart = part;
        redrawFlag = 1;
    }

    // --- Window events
    void onSize(int width, int height);
    void onActivate(bool active) { activeFlag = active ? 1 : 0; }
    void onPaint() { redrawFlag = 1; }
    // Zooms by whole notches of 120; returns 0.
    int onWheel(int32_t delta, bool shift);
    void onLButtonDown(int x, int y, const CheldKeys& keys);
    void onLButtonUp(int x, int y, const CheldKeys& keys);
    void onRButtonDown(int x, int y);
    void onRButtonUp(int x, int y);
    void onRButtonDblClk(int x, int y);
    void onMouseMove(int x, int y, int buttons, const CheldKeys& keys);
    void onKeyDown(int key, const CheldKeys& keys);

    // --- The frame: drawn only when visible and active or asked for (SkelWindowDrawing.cpp)
    void render(float dt, bool visible, const CheldKeys& keys);
    void frameStep(float dt, const CheldKeys& keys);
    void drawRotationGizmo(const Cvector3& position, const Cvector3& rotation,
                           const Ccamera& view) const;
    void drawGroundGrid(const Ccamera& view) const;
    void drawStrip();
    void drawOverlay(platform::TextContext& dc, const CheldKeys& keys) const;

    // --- Timeline geometry
    // The view size capped to the display device.
    int drawnWidth() const;
    int drawnHeight() const;
    // The key slot under x in the strip, or -1 outside animation mode.
    int slotAtX(int x) const;
    // 1 when the current slot shows in the strip, with its cell offset from the centre in k.
    int isSlotVisible(int& k) const;
    // The animation edited, or none outside animation mode.
    Canim* currentAnim() const;
    // The selected and hovered parts, only while they are parts of the character.
    CskelPart* selected() const { return validPart(selectedPart); }
    CskelPart* hovered() const { return validPart(hoveredPart); }

    // Poses the character from the current animation at a time.
    void poseAt(int32_t time);
    // A vector of that length along axis 0 (x), 1 (y) or 2 (z).
    static Cvector3 alongAxis(int axis, float length);
    // The time at which a key slot starts: slots are 20 ms at any rate.
    static int32_t timeOfSlot(int32_t slot) { return slot * kSlotMs; }

private:
    CskelPart* validPart(CskelPart* part) const;
    bool hasCharacter() const;
    void takeUndoPose();
    void dragLeft(int dx, int dy, const CheldKeys& keys);
    void dragRight(int dx, int dy);
    void stepFrame(float dt, const CheldKeys& keys);
    void stepKeys(int direction, const CheldKeys& keys);
    void swapUndoPose();
    bool inStrip(int y) const;
    void drawChainTests();
    void drawAxisDisplay(const CheldKeys& keys);
    void drawGhost();
    void drawSelection(const CheldKeys& keys);
    void worldLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const;
};

// One rotation copied with Shift+C and pasted with Shift+V.
extern Cvector3 g_rotationClipboard;
// The id of an old wheel driver's roll message; the input hook delivers it as a wheel roll.
extern int32_t g_wheelRollMsg;
// Non-zero with an old wheel driver: the right drag then pans differently. None exists here.
extern int32_t g_wheelSupport;
