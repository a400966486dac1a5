#pragma once

#include <span>
#include <string_view>

#include "foundation/Matrix34.h"
#include "foundation/Mesh.h"
#include "scene/SceneObject.h"

// A scene object of type 1: a mesh with the state the modeler keeps for editing it. Only the
// name, the box and the mesh are stored (chunk "3DF"); the rest starts from its default.
class CsceneModel : public CsceneObject {
public:
    // Capacities of 0 or less mean 64.
    explicit CsceneModel(int32_t vertexCapacity = -1, int32_t faceCapacity = -1);

    Cmesh mesh;
    Cvector3 rotation;                // placement under which the model is edited (Euler angles)
    Cvector3 position{0, 256, 0};     // and its world position
    Cmatrix34 workFrame;              // orientation of the work plane
    Cvector3 pivot;                   // origin of the work frame, in mesh coordinates
    Cvector3 cursor;                  // the 3D cursor on the work plane, in mesh coordinates
    int32_t viewAxis = 0;             // 0, 1 or 2
    Cvector3 anchor;                  // reference point of the transform tools
    int32_t faceAligned = 0;          // 1 while the work frame follows the selected face
    int32_t gridLineCount = 16;       // grid lines drawn each side
    int32_t gridStep = 32;            // world units
    int32_t gridExtent = 256;         // half-size of the editing range, world units
    Cvector3 boxMinimum{-1, -1, -1};  // editing box, in units of the grid extent
    Cvector3 boxMaximum{1, 1, 1};
    Cvector3 boxCorners[8];
    int32_t hotVertex = -1;
    int32_t selectedFace = -1;
    int32_t draggedVertex = -1;
    int32_t collectedCount = 0;
    int32_t collectedVertices[4] = {};
    Cvector3 dragStart;
    int32_t textureWindowFace = -1;
    int32_t previousTextureWindowFace = -1;

    // Every view and edit field back to its default (collected vertices and drag start kept).
    void resetView();
    // Mesh and view state of another model, for the undo and for copying an object; the name,
    // picks and cursor stay this model's.
    void copyFrom(const CsceneModel& source);
    // Box corners from the box (bottom face 0..3, top face 4..7, same winding), then the pivot and
    // anchor clamped into the box.
    void updateCorners();
    // Every face of the old texture bank takes the new one.
    void replaceTexture(int oldBank, int newBank);

    Cvector3 worldToModel(Cvector3 p) const;
    Cvector3 modelToWorld(Cvector3 q) const;
    Cvector3 worldToWork(Cvector3 p) const;
    Cvector3 workToWorld(Cvector3 q) const;
    // Through the camera of the drawing under way.
    Cvector3 worldToCamera(Cvector3 p) const;
    Cvector3 cameraToWorld(Cvector3 q) const;

    // Queues the mesh placed at a position and Euler angles, seen through the current camera,
    // its vertices tagged with the owner for picking. The index of its face under the mouse when
    // pick is set (which then becomes the selected face), else -1.
    int pickFace(int pick, const Cvector3& at, const Cvector3& angles, const void* owner);
    // Moves the model to the placement, then draws the twelve edges of its editing box.
    void drawBox(uint16_t colour, const Cvector3& at, const Cvector3& angles);
    // The work plane's view axis: 0 parallel to the model's x-z plane, 1 to x-y, 2 to y-z. Its
    // frame follows unless it is aligned with a face; the pivot moves to the reference point
    // (the hot anchor, else the hot vertex, else the cursor).
    void setViewAxis(int axis);

    // Builds an auto-tiled block from its name (see BlockName.h): the cell's walls, floor and
    // ceiling shaped by the 26 neighbours. False, with the model untouched, for "!NULL" and for a
    // name that is no block name.
    bool buildAutoBlock(std::string_view blockName);
    // Applies a merge-rule list (BlockTables.h) to row flags: each rule once, in order; a rule
    // whose rows are all enabled disables them and enables its replacements.
    static void applyBlockRules(std::span<uint8_t> enables, std::span<const int32_t> rules);

    // Box mapping: every face whose facing class the template has takes the texture of the
    // template's last face of that class and coordinates spread over the range those faces span,
    // so that a 512-unit block maps onto it.
    void autoBoxMapping(const CsceneModel& templateModel);

    void write(platform::File& file) const override;
    int read(platform::File& file) override;
};

// 1 when the last search for the hot vertex found the anchor under the mouse.
extern int g_anchorHot;

// The single undo copy of the edited model, and the temporary an undo swaps it through.
extern CsceneModel g_undoModel;
extern CsceneModel g_undoSwapModel;
