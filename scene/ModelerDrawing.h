#pragma once

#include <cstdint>
#include <vector>

#include "foundation/MousePoint.h"
#include "foundation/Vector3.h"

class CsceneModel;
namespace platform {
class TextContext;
}

// What the Modeler view draws of the model it is handed, besides its mesh: the work-plane grid,
// the anchor's axes, the cursor, the vertices, the picks, the face being built and the outlines,
// through the current pipeline and camera. The drawing keeps no state of its own; the few things
// it sets (hot vertex, cursor, selected face, placement) belong to the model.
class CmodelDrawing {
public:
    explicit CmodelDrawing(CsceneModel& model) : model_(model) {}

    // The grid on the work plane: 0 lines, 1 dots, 2 the border only; then the selected face's
    // outline; closes the drawing group.
    void drawGrid(int style);
    // The world axes through the anchor; closes the group.
    void drawAxes();
    void drawAxisLetters(platform::TextContext& dc) const;
    // Updates the cursor from the mouse, then draws its guide lines, the hot vertex's height line
    // and the drag line; closes the group.
    void drawCursor(int snap, int showHeight, int xLock, int zLock, CmousePoint mouse);
    // Recounts g_vertexUseCount, finds the hot vertex (the one under the mouse) and draws the
    // vertices by display mode (0 the hot vertex only, 1 also those on the work plane, 2 all);
    // closes the group.
    void drawVertices(int mode, CmousePoint mouse);
    void drawPicked(int unused = 0);
    void drawCollected();
    // The face's outline on every other call.
    void drawSelectedFace(int f);
    // The Texture window's face outlined, its corners coloured.
    void drawTextureFaceOutline(int f);
    // Queues the mesh placed at a position and Euler angles, seen through the current camera,
    // its vertices tagged with the owner for picking. The index of its face under the mouse when
    // pick is set (which then becomes the selected face), else -1.
    int pickFace(int pick, CmousePoint mouse, const Cvector3& at, const Cvector3& angles,
                 const void* owner);
    // Moves the model to the placement, then draws the twelve edges of its editing box.
    void drawBox(uint16_t colour, const Cvector3& at, const Cvector3& angles);
    void drawBoxAtPosition(uint16_t colour);
    // A segment between two work-space points.
    void drawLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const;
    // The same between model-space points, and a point.
    void drawModelLine(const Cvector3& a, const Cvector3& b, uint16_t colour) const;
    void drawModelPoint(const Cvector3& p, uint16_t colour) const;

private:
    CsceneModel& model_;
};

// Closes a drawing layer: the queued faces are drawn and a new frame begins, so that what is
// drawn next lies over everything drawn before.
void closeDrawingGroup();

// Blink phases of the hot vertex and of the selected face's outline.
extern int g_hotVertexBlink;
extern int g_selectedFaceBlink;
// For each vertex of the mesh drawn last, the face corners that use it.
extern std::vector<int32_t> g_vertexUseCount;
