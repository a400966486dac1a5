#pragma once

#include <cstdint>
#include <optional>

#include "editor/Dialogs.h"
#include "editor/EditMode.h"
#include "editor/InputRecord.h"
#include "editor/RoomToolDisplay.h"
#include "editor/VoiceLink.h"
#include "foundation/HostSlot.h"
#include "foundation/Vector3.h"
#include "scene/DialogInput.h"

class CsceneObject;
class CsceneModel;
struct CsceneInstance;

// The room mode: the Modeler window shows and edits the whole room. The mouse ray meets a work
// plane in a cursor point; tools, chosen by holding a key or on the room palette, act on clicks
// and on block ranges dragged out on that plane.
class CroomMode : public CeditMode, private CdialogInput {
public:
    // Tool slots; slot 0 is never used.
    enum Tool : int {
        SELECT_SIDE = 1,     // W
        BLOC_COPY = 2,       // V
        SIDES = 3,           // S, D, F: set or clear walls, floors, ceilings
        CLEAR_CUBE = 4,      // E
        PLACE_AXIS = 5,      // B
        SELECT_TEXTURE = 6,  // T
        APPLY_TEXTURE = 7,   // A
        HIDE = 8,            // R
        ADD_LIGHT = 9,       // L
        SHOW_LIGHTING = 10,  // P
    };
    static constexpr int kToolSlots = 11;
    // Why a tool is active: its key is held, or it was chosen on the room palette.
    enum ToolSource : int32_t { KEY = 1, PALETTE = 2 };
    // The orientations of the work plane.
    enum Orientation : int32_t { HORIZONTAL = 0, FACING_Z = 1, FACING_X = 2 };

    // The square of the work plane that the cursor and the grid cover, each way from its centre.
    static constexpr float kPlaneHalfSize = 16384.0f;
    // Instances farther than this from both the view centre and the cursor are not drawn.
    static constexpr int kDrawDistance = 8192;

    // Not a virtual call: the mode starts as its own reset leaves it. A right double click on a
    // model hands the Modeler window to modelEditing; the modifiers and the held left button are
    // forgotten in record.
    CroomMode(CeditMode& modelEditing, CinputRecord& record)
        : modelEditing_(modelEditing), record_(record) {
        CroomMode::reset();
    }

    void reset() override;
    void render(float elapsedMs, const CmodeInput& input) override;
    void update(float) override {}
    void reserved() override {}
    void onLButtonDblClk(const CmodeInput& input) override;
    void onRButtonDblClk(const CmodeInput& input) override;
    void onLButtonDown(const CmodeInput& input) override;
    void onLButtonUp(const CmodeInput& input) override;
    void onRButtonDown(const CmodeInput&) override {}
    void onRButtonUp(const CmodeInput&) override {}
    void onMouseMove(const CmodeInput& input) override;
    void onWheel(int notches) override;
    void drawOverlay(platform::TextContext& dc, const CmodeInput& input) override;
    int onKeyDown(int key, uint32_t keyData, const CmodeInput& input) override;
    int onKeyUp(int key) override;

    // --- Tools (slot numbers outside 0..10 are ignored)

    void setTool(int slot, int32_t bits);
    // Drops source bits; 1 when the slot went inactive.
    int clearToolBits(int slot, int32_t bits);
    bool isToolActive(int slot) const;
    int32_t toolBits(int slot, int32_t mask) const;
    bool anyTool() const;
    // Drops the held and palette-chosen tools, the side mask, the emulated Shift and Ctrl and
    // the drag.
    void clearTools();

    // --- Work plane and view

    Cvector3 planeToWorld(const Cvector3& p) const;
    Cvector3 worldToPlane(const Cvector3& p) const;
    Cvector3 worldToView(const Cvector3& p) const;
    Cvector3 viewToWorld(const Cvector3& v) const;
    // Where the ray from the eye through the screen point meets the work plane; nothing when the
    // ray runs along the plane or away from it.
    std::optional<Cvector3> screenToPlane(float sx, float sy) const;
    // The cursor follows the mouse on the work plane (snapped, kept within the plane's square);
    // it stays where it was while the mouse ray misses the plane.
    void updateCursor(CmousePoint mouse);
    // Turns the work plane to an orientation through the cursor.
    void setPlane(int32_t orientation);
    // The instance under the mouse, or the one nearest to the mouse ray, becomes current. With
    // Ctrl held on the SELECT_SIDE tool the one under the mouse is passed over.
    void pickInstance(const CmodeInput& input);

    // --- Editing

    // Shift + click: the new-object dialog; a new object or another instance at the cursor.
    void addInstance();
    // L + click: a new light at the cursor.
    void addLight();
    // The range actions of a drag released over the range from the drag start to the cursor.
    // Shift clears the sides instead of setting them; Ctrl adds the companion sides.
    void applySides(const CmodeInput& input);
    void applyClearCube();
    void applyTextureRange();
    void applyBlocCopy();

    // An object is about to be freed: forget every pointer into it.
    void objectDeleted(const CsceneObject& object);
    // The hovered instance if it is still one of the scene's instances, else none.
    CsceneInstance* hoveredInstance() const;

    // --- Drawing

    void drawGrid(int32_t mode);
    void drawCursor(const CmodeInput& input);
    void drawAxisCross();
    void drawAxisLabels(platform::TextContext& dc);
    void drawInstanceMarkers();

    // State, in the order the mode keeps it.
    Cvector3 planePosition;
    Cvector3 planeRotation;  // Euler angles; the plane is the x-z plane of this frame
    Cvector3 cursor;
    int32_t orientation = HORIZONTAL;
    int32_t snapping = 1;
    Cvector3 dragStart;
    int32_t dragActive = 0;
    Cvector3 viewCentre;
    CsceneInstance* hovered = nullptr;
    CsceneModel* textureSource = nullptr;
    int32_t gridMode = 1;
    int32_t boxMode = 0;
    int32_t sideMask = 0;
    int32_t facesDrawn = 0;
    int32_t verticesDrawn = 0;
    struct ToolSlot {
        int32_t active = 0;
        int32_t bits = 0;
    };
    ToolSlot tools[kToolSlots];
    int32_t lightBlink = 0;
    int32_t cursorBlink = 0;
    // The palette that shows the chosen tool; none in a mode without windows. reset() keeps it.
    CroomToolDisplay* toolDisplay = nullptr;
    // The dialogs it opens: the Qt views unless a test hands in its own. reset() keeps them.
    ChostSlot<CeditorDialogs> dialogs;
    // The voice commands, whose last phrase begins the overlay: none (no phrase) unless the
    // editor hands them in. reset() keeps them.
    ChostSlot<CvoiceLink> voice;

private:
    CeditMode& modelEditing_;
    CinputRecord& record_;
    void showCameraTool() const;
    void startDrag();
    void dragRelease(const CmodeInput& input);
    // Hands the left button back (a dialog or box is about to open).
    void giveUpButton() override;
    void forgetShift() override;
    enum class InstanceSet { all, offPlane, onPlane };
    void drawInstanceSet(InstanceSet set, const CmodeInput& input);
    bool isShown(const CsceneInstance& instance, const CmodeInput& input) const;
    bool isNearEnough(const CsceneInstance& instance) const;
    void drawPlaneLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const;
    void drawWorldLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const;
    void drawBoxes();
    void deleteCurrent();
    void rotateOrMoveCurrent(int axis, float sign, const CmodeInput& input);
    void overlayToolNames(platform::TextContext& dc, int y, int lineHeight,
                          const CmodeInput& input) const;
};

extern CroomMode g_roomMode;
