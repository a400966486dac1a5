#pragma once

#include <cstdint>

#include "editor/Dialogs.h"
#include "editor/EditMode.h"
#include "foundation/HostSlot.h"
#include "foundation/Vector3.h"

class CsceneModel;
class CsceneObject;

// The modeler mode: the Modeler window edits one model, the one the scene's current instance
// places. Held keys arm tools, released keys disarm them; clicks and drags made while a tool is
// armed run it on the model's mesh. Other keys are one-shot commands. Each frame draws the model
// with the modeler's drawing and an overlay naming its size, the face and vertex under the
// mouse, the view and the armed tools.
class CmodelerMode : public CeditMode {
public:
    // Not a virtual call: the mode starts as its own reset leaves it.
    CmodelerMode() { CmodelerMode::reset(); }

    void reset() override;
    void render(float elapsedMs, const CmodeInput& input) override;
    void update(float) override {}
    void reserved() override {}
    void onLButtonDblClk(const CmodeInput& input) override;
    void onRButtonDblClk(const CmodeInput& input) override;
    void onLButtonDown(const CmodeInput& input) override;
    void onLButtonUp(const CmodeInput& input) override;
    void onRButtonDown(const CmodeInput& input) override;
    void onRButtonUp(const CmodeInput& input) override;
    void onMouseMove(const CmodeInput& input) override;
    void onWheel(int notches) override;
    void drawOverlay(platform::TextContext& dc, const CmodeInput& input) override;
    int onKeyDown(int key, uint32_t keyData, const CmodeInput& input) override;
    int onKeyUp(int key) override;

    // Disarms every tool and modifier; snap, vertex display, grid style and show neighbours
    // keep their values.
    void clearTools();
    // The model being edited: the current instance's, or none.
    CsceneModel* editedModel();
    // An object is about to be freed: the undo copy taken of it goes.
    void objectDeleted(const CsceneObject& object);
    // The scale factor of a mouse movement d: 1 + d/200, held to 0.8..1.2.
    static float scaleFactor(int d);

    // Settings and tools, in the order the mode keeps them; a tool holds 1 while armed.
    int32_t snap = 0;            // Z toggles
    int32_t vertexDisplay = 2;   // H cycles 0, 1, 2
    int32_t gridStyle = 1;       // G cycles 0 lines, 1 dots, 2 border
    int32_t addVertex = 0;       // Insert, Q
    int32_t select = 0;          // W
    int32_t rotate = 0;          // X
    int32_t scale = 0;           // C
    int32_t extrude = 0;         // V
    int32_t weld = 0;            // D
    int32_t deleteTool = 0;      // Delete
    int32_t project = 0;         // T
    int32_t constraint = 0;      // A
    int32_t turnEdge = 0;        // S
    int32_t divide = 0;          // F
    int32_t cube = 0;            // Return
    int32_t showNeighbours = 1;  // Y toggles
    int32_t placeAxis = 0;       // B
    int32_t applyTexture = 0;    // P
    int32_t colour = 0;          // E
    int32_t attributes = 0;      // R
    int32_t volumeTexture = 0;   // keypad decimal point
    int32_t lock1 = 0;           // 1
    int32_t lock2 = 0;           // 2
    int32_t scaleUndoPending = 0;
    int32_t quadize = 0;      // 4
    int32_t triangulate = 0;  // 5
    int32_t pickCounter = 0;  // vertices picked so far by the two-pick tools
    // The dialogs it opens: the Qt views unless a test hands in its own. reset() keeps them.
    ChostSlot<CeditorDialogs> dialogs;

private:
    // Keys with and without Shift and Ctrl; 0 for a key the mode does not take.
    int commandKey(CsceneModel& model, int key, const CmodeInput& input);
    void arrowKey(CsceneModel& model, int key, const CmodeInput& input);
    void boxKey(CsceneModel& model, int key, const CmodeInput& input);
    void faceSelectDialog(CsceneModel& model);
    void bankRemapDialog(CsceneModel& model);
    // The left click's tool, by precedence.
    void leftClickTool(CsceneModel& model, const CmodeInput& input);
    void twoPickTool(CsceneModel& model);
    void drawMesh(CsceneModel& model, CmousePoint mouse);
    // A drag step moves the dragged vertex to the cursor of the frame before: the release ends
    // the drag only after the next frame has put the cursor under the release point and the
    // last step has taken the vertex there (or at the next press, whichever comes first).
    enum class DragStep { none, vertex, rotatePicked };
    void dragStep(CsceneModel& model, DragStep step);
    void releaseDrag(CsceneModel& model);
    void finishDrag(CsceneModel& model);
    void overlayToolNames(platform::TextContext& dc, int y, int lineHeight,
                          const CmodeInput& input) const;

    // The model the undo copy was taken of, so that it is never swapped into another.
    const CsceneModel* lastEdited_ = nullptr;
    DragStep lastDragStep_ = DragStep::none;  // of the drag in progress
    DragStep releasedStep_ = DragStep::none;  // of a released drag still to finish
};

extern CmodelerMode g_modelerMode;

// The world point the room mode and the Preview come back to: the edited model's anchor when
// model editing ends.
extern Cvector3 g_focusPoint;
