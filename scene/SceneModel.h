#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/Matrix34.h"
#include "foundation/Mesh.h"
#include "foundation/MousePoint.h"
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
    // Every index the model keeps into its mesh (hot vertex, selected face, dragged vertex,
    // collected vertices, the Texture window's faces) and the selections that lie outside it
    // are dropped.
    void dropStaleIndices();

    Cvector3 worldToModel(Cvector3 p) const;
    Cvector3 modelToWorld(Cvector3 q) const;
    Cvector3 worldToWork(Cvector3 p) const;
    Cvector3 workToWorld(Cvector3 q) const;
    // Through the camera of the drawing under way.
    Cvector3 worldToCamera(Cvector3 p) const;
    Cvector3 cameraToWorld(Cvector3 q) const;
    // Model space into the camera's view space, as one matrix.
    Cmatrix34 modelToView() const;

    // --- Indices and positions (an index is used only while it lies inside the mesh)

    bool isVertex(int v) const { return v >= 0 && v < mesh.vertexCount; }
    bool isFace(int f) const { return f >= 0 && f < mesh.faceCount; }
    Cvector3 vertexPosition(int v) const;
    void setVertexPosition(int v, const Cvector3& p);
    // The work plane's normal in model space: the work frame's second row.
    Cvector3 workNormal() const { return workFrame.row(1); }
    // Signed distance of a model-space point from the work plane.
    float workHeight(const Cvector3& p) const;

    // --- The work plane and the mouse on it (the drawing is CmodelDrawing's)

    // The editing box's ranges in work coordinates, each ordered low to high: work x, height
    // (work y), work z; gridRangeZ gives work z first and work x last.
    void gridRangeX(int& xLow, int& xHigh, int& yLow, int& yHigh, int& zLow, int& zHigh) const;
    void gridRangeZ(int& zLow, int& zHigh, int& yLow, int& yHigh, int& xLow, int& xHigh) const;
    // The cursor follows the mouse on the work plane (snapped, held in the box, locked
    // coordinates kept). Outputs: the cursor's work point and the box's ranges. A mouse ray that
    // misses the plane leaves the cursor where it was.
    void updateCursor(Cvector3& workPoint, int snap, int& xLow, int& xHigh, int& yLow, int& yHigh,
                      int& zLow, int& zHigh, int xLock, int zLock, CmousePoint mouse);
    // The world point of the work plane under a screen point; none when the ray runs along the
    // plane or meets it behind the eye.
    std::optional<Cvector3> unprojectMouse(float sx, float sy) const;
    // The vertex nearest to the mouse ray, less than one grid step from it at its depth, or -1;
    // sets g_anchorHot when the anchor is nearer still.
    int nearestVertexOnScreen(float sx, float sy) const;
    // 1 when the model-space point lies within 0.1 of the work plane.
    int isOnWorkPlane(const Cvector3& p) const;
    // The work plane's view axis: 0 parallel to the model's x-z plane, 1 to x-y, 2 to y-z. Its
    // frame follows unless it is aligned with a face; the pivot moves to the reference point
    // (the hot anchor, else the hot vertex, else the cursor).
    void setViewAxis(int axis);
    // The work frame lies in the selected face, its pivot at the first three corners' centre.
    // False, with nothing changed, without a face or when those corners make no plane.
    bool alignToFace();
    // Tab: the work plane moves to a hot vertex off it, or turns to the next view axis.
    void cycleViewAxis();
    // The right button: view axis 0 and 1 swap, and the hot vertex (or its copy, with Shift held
    // or duplicate set) starts a drag.
    void toggleViewAxis(int duplicate, bool shiftHeld);

    // --- Vertex selection (g_vertexSelection) and the face-vertex list

    void pickVertex(int v);
    void unpickVertex();
    void clearPicks();
    void pickAll();
    int isPicked(int v) const;
    void collectFaceVertices(int f);
    void pickFaceVertices();
    void pickSelectedFaceVertices();

    // --- Vertices (each gives the new index, or -1 when the mesh cannot take one more)

    int addVertexAtCursor();
    int addVertex(const Cvector3& p);
    int duplicateVertex(int v, int walls);
    int extrudePicked(int key, int walls);
    // The hot vertex becomes the one under the mouse again.
    void deleteVertex(int v, CmousePoint mouse);
    void deletePicked(CmousePoint mouse);

    // --- Dragging

    // With Shift held (or walls) the hot vertex is duplicated first.
    void beginDrag(int walls, bool shiftHeld);
    void endDrag();
    void dragVertex(int constrained);
    void dragRotatePicked();

    // --- Faces

    void buildFaceFromCollected(int v);
    void buildTriangleIfThree();
    // Both give the new face count; -1 when a corner is no vertex of the mesh.
    int addTriangle(int a, int b, int c);
    int addQuad(int a, int b, int c, int d);
    void deleteFace(int f);
    void fanFromPicks();
    void splitPickedEdges();
    void splitEdge(int a, int b);
    void turnPickedEdge();
    void turnEdge(int a, int b);
    void turnEdgeOfPair(int a, int b, int f, int g);
    void mergeTriangles();
    void splitQuad();
    void flipPickedFaces();
    void flipSelectedFace();
    int triangleEdgeIndex(int f, int a, int b) const;
    int quadDiagonalIndex(int f, int a, int b) const;
    int faceUsesVertex(int v, int f) const;
    int isVertexUsed(int v) const;
    void replaceVertexIndex(int from, int to);

    // --- Transforms of the picks, about the anchor (work coordinates)

    void rotatePicked(const Cvector3& angles);
    void rotatePickedAboutCentroid(const Cvector3& angles);
    void scalePicked(const Cvector3& factors, int zOnly, int xOnly);
    void mirrorPicked(const Cvector3& axes);
    void spherizePicked(const Cvector3& axes);
    void projectToWorkPlane();
    void respacePicked();

    // --- Welding

    void weldVertices(CmousePoint mouse);
    void removeDegenerateFaces();
    void unshareVertices();

    // --- Face data

    void setPickedFacesFlags(uint32_t attributes, int32_t flags, int mode);
    void setPickedFacesColour(Ccolour colour);

    // --- Grid, pivot and anchor

    void halveGridStep();
    void doubleGridStep();
    void growGrid();
    void shrinkGrid();
    void resetAnchor();
    // The hot vertex with Shift held, else the cursor.
    void anchorFromHot(bool shiftHeld);
    void anchorToPickCentroid();
    void pivotToCursor();
    void movePivot(int snap, int n);
    Cvector3 clampToBox(Cvector3 p) const;

    // --- The single undo, shared by all models

    void saveUndo();
    // Exchanges this model with the undo copy; a second undo redoes.
    void undo();
    void dropUndo();
    void saveMemberUndo();

    // --- Texture mapping by hand

    // The selected face becomes the Texture window's face (an untextured one gets a default
    // mapping on the window's bank) and the window shows its bank.
    void showFaceTexture();
    void setFaceTexture(int bank);
    // Editing the Texture window's face's coordinates, each kept in 0..255. Nothing happens
    // without that face or for a corner outside its corners.
    // The corner nearest the texel point, closer than 64 texels (ties to the lower corner), or -1.
    int findUvPoint(int x, int y) const;
    void setUvPoint(int corner, int u, int v);
    void moveUvPoint(int corner, int du, int dv);
    // The whole polygon moves so that the corner lands on (u, v), as far as the square allows:
    // its shape is kept.
    void moveUvPolygon(int corner, int u, int v);
    // The corner's coordinates are exchanged with the previous corner's.
    void rotateUvsBack(int corner);
    // Each corner takes the next corner's coordinates.
    void rotateUvs();
    // The face takes the previous face's texture and its first coordinate pairs, and the
    // Texture window shows that texture.
    void copyPreviousFaceUvs();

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
    // The same for one face, which keeps its colour.
    void planarMapping(const CsceneModel& templateModel, int f);

    void write(platform::File& file) const override;
    int read(platform::File& file) override;

private:
    // The Texture window's face when it has that corner, else null.
    Cface* textureWindowCorner(int corner);
    // Appends a vertex, growing the array by the growth rule; -1 (with a message) when the mesh
    // already holds the most vertices a face can index.
    int appendVertex(const Cvector3& p);
    bool canAddVertices(int n) const;
    // Appends a face, growing the array by the growth rule.
    void appendFace(const Cface& face);
    // The indices kept into the mesh follow a deleted face or vertex.
    void faceRemoved(int f);
    void vertexRemoved(int v);
    // The action on every face whose corners are all picked.
    void forFacesOfPicks(const std::function<void(Cface&)>& action);
    // Each pick once takes a new position, a function of its old one (model space).
    void movePicks(const std::function<Cvector3(const Cvector3&)>& move);
    // The anchor in work coordinates.
    Cvector3 workAnchor() const { return worldToWork(anchor); }
};

// The most vertices a mesh may hold: 0xFFFF marks a face's absent corner.
inline constexpr int kMaxMeshVertices = 0xFFFF;
inline constexpr const char* kTooManyVertices = "Un objet ne peut pas avoir plus de 65535 sommets.";

// --- The mouse on the work plane

// 1 when the last search for the hot vertex found the anchor under the mouse.
extern int g_anchorHot;
// The cursor's last work x and z, kept while a lock holds them.
extern float g_lastCursor[2];

// --- The vertex selection, shared by every model: the picked indices in pick order

inline constexpr int kMaxPicks = 4096;
extern int32_t g_vertexSelection[kMaxPicks];
extern int32_t g_vertexSelectionCount;
// Distinct vertices gathered by the face-based picks.
extern int32_t g_faceVertexList[kMaxPicks];
extern int32_t g_faceVertexCount;

// --- The single undo

// The undo copy of the edited model, and the temporary an undo swaps it through.
extern CsceneModel g_undoModel;
extern CsceneModel g_undoSwapModel;
extern int32_t g_undoSelection[kMaxPicks];
extern int32_t g_undoSelectionCount;
extern int32_t g_undoValid;
