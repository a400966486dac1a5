#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "character/FixedName.h"
#include "character/SkelWindowLink.h"
#include "foundation/Colour.h"
#include "foundation/Face.h"
#include "foundation/HostSlot.h"
#include "foundation/Matrix34.h"
#include "foundation/Vector3.h"
#include "foundation/Vertex.h"

class Ccamera;
class Cmember;
class CskelInstance;
struct CrenderVertex;

// One edge of a part's mesh: two of the part's own vertices (a <= b) and the one or two faces
// that share it (-1 for none). Members may hold more vertices than 16 bits count, so the fields
// are 32-bit.
struct CskelEdge {
    int32_t a = 0;
    int32_t b = 0;
    int32_t face1 = -1;
    int32_t face2 = -1;
};

// One bone of the posed character: the node's part, with a copy of its member's mesh turned into
// the bone's own frame.
class CskelPart {
public:
    int32_t faceCount = 0;
    int32_t vertexCount = 0;
    CcharacterName name;
    int32_t partIndex = 0;
    // The member's inner faces; after the build their corners address the character's vertex
    // array.
    std::vector<Cface> faces;
    // The member's vertex copies in the bone's own frame, colour (128, 128, 128, 128).
    std::vector<Cvertex> vertices;
    // The pose: Euler angles (radians) relative to the parent.
    Cvector3 rotation;
    std::vector<Cvector3> faceNormals;
    std::vector<Cvector3> vertexNormals;
    int32_t reflectionFaceCount = 0;
    // One overlay face per face with the Reflection attribute; texture coordinates set per frame.
    std::vector<Cface> reflectionFaces;
    // Character space into the part's frame; its inverse takes the part's points into character
    // space.
    Cmatrix34 world = Cmatrix34().setIdentity();
    Cvector3 pivot;   // the joint term of the local matrix
    Cvector3 offset;  // the joint in the source model's coordinates (skeleton exports)
    Cvector3 boneEnd;
    CskelPart* firstChild = nullptr;
    CskelPart* nextSibling = nullptr;
    CskelPart* parent = nullptr;
    // The member drawn for this part, while the character is being built; none afterwards, so
    // that no part outlives what it was built from.
    const Cmember* member = nullptr;
    int32_t firstVertex = 0;
    const Cvertex* vertexArray = nullptr;
    std::vector<CskelEdge> edges;
    int32_t edgeCount = 0;
    // World position of the joint as last drawn by the bones.
    Cvector3 joint;
    // The rotation the build computed.
    Cvector3 restRotation;
    // The part ends a two-bone chain that inverse kinematics may turn; drawn with its silhouette.
    int32_t ikFlag = 0;
    // The character the part belongs to (its root position moves with whole-character moves).
    CskelInstance* character = nullptr;

    // World matrices of this part, its next siblings and their children, each after its parent.
    void updateWorld();
    // The part rule for this part alone: fromEuler(rotation) with the translation pivot * R,
    // after the parent's world matrix.
    void updateWorldOnly();
    // The joint in character space (the root position not added).
    Cvector3 worldPosition() const;

    // Its silhouette: edges between a visible and a hidden face, or every edge when IK-flagged.
    // The root rotation is not used.
    void drawSilhouette(const Ccamera& camera, const Cvector3& rootPosition,
                        const Cvector3& rootRotation, Ccolour colour) const;
    // The lit colours of the part's projected vertices: level times the light factor.
    void shadeVertices(CrenderVertex* run, const Cvector3& light, int level) const;
    // The reflection faces' texture coordinates from the vertex normals seen from the camera,
    // then the faces queued against the base run.
    void queueReflectionFaces(const Ccamera& camera, CrenderVertex* base, int runLength);

    // Bone posing and inverse kinematics (SkelPosing.cpp).
    bool isBranch() const;
    void moveChain(const CskelPart* excluded, const Cvector3& delta);
    bool canMoveChain(const CskelPart* excluded, const Cvector3& delta);
    void solveIK(const Cvector3& delta);
    bool canReach(const Cvector3& delta) const;
    Cvector3 chainEndDirection();
    void turnGrandparent(const Cvector3& axis, float angle);
    void rotateBy(const Cvector3& delta);
    void rotationFromWorld();
    Cvector3 grandparentAxis0() const;
    Cvector3 grandparentAxis1() const;
    float rotationZ() const { return rotation.z; }
    void shiftRotationZ(float z0);
    void aimChainRoot(const Cvector3& a);
    void aimAlong(const Cvector3& v);

private:
    CskelPart* grandparent() const { return parent ? parent->parent : nullptr; }
};

// The one posed character: the active skeleton definition built into parts.
class CskelInstance {
public:
    // At most this many vertices: corner indices are 16-bit and 0xFFFF means no corner.
    static constexpr int32_t kMaxVertices = 65535;

    CskelInstance() = default;
    CskelInstance(const CskelInstance&) = delete;
    CskelInstance& operator=(const CskelInstance&) = delete;

    std::vector<CskelPart> parts;
    std::vector<Cface> stitchedFaces;
    int32_t stitchedFaceCount = 0;
    std::vector<Cvertex> vertexArray;
    // Every part's faces, then the stitched faces, each reversed (the mirror image).
    std::vector<Cface> allFaces;
    int32_t allFaceCount = 0;
    int32_t partCount = 0;
    int32_t vertexCount = 0;
    Cvector3 rootPosition;
    Cvector3 rootRotation;

    // Builds the active skeleton when its name is not empty, else leaves an empty character.
    void rebuild();
    // Builds the character from the skeleton definition of that name.
    void build(std::string_view name);
    // Frees every part and array; the Skel window drops its parts first.
    void clear();

    void updateWorld();
    CskelPart* findPart(std::string_view name);
    // Draws the character into the face queue and returns the part under (x, y), or none.
    CskelPart* render(const Ccamera& camera, int x, int y);
    void drawOutlines(const Ccamera& camera);
    void drawBones(const Ccamera& camera);
    // Stands the lowest vertex on y = 0.
    void putOnGround();

    // The skeleton exports (SkelExport.cpp): the character as it stands, as the game reads it,
    // version 1.0 (random face colours) or 2.0 (face attributes, colours and the stitched
    // faces). A character whose counts do not fit the file's 16-bit fields is refused with a
    // message and nothing is written; the file is replaced only once every byte was written.
    // True when written.
    bool saveSkelV1(const std::string& path) const;
    bool saveSkelV2(const std::string& path) const;

    // The Skel window that shows the character, handed in by the window; silent without one.
    void setWindowLink(CskelWindowLink* link) { window_.set(link); }
    CskelWindowLink& windowLink() const { return window_.get(); }

private:
    void freeAll();
    // The build's steps (SkelBuild.cpp); false leaves an empty character.
    bool buildParts(std::string_view name);
    void copyMemberMesh(CskelPart& part, const Cmember& member);
    void restOrientation(const std::vector<int32_t>& slotOf);
    bool joinVertices();
    void prepareMesh(CskelPart& part);
    void stitch();

    // The inverse of the part's world matrix with the root position added: part to world.
    Cmatrix34 partToWorld(const CskelPart& part) const;
    void lightParts(CrenderVertex* base, int level);
    void queueMirror(const Ccamera& camera);

    ChostSlot<CskelWindowLink> window_;
};

// The posed character.
extern CskelInstance g_skelInstance;
// The name of the skeleton definition the character is built from; empty for none.
extern CcharacterName g_activeSkelName;
// The light of the character's shading, a point far above and in front of it.
extern const Cvector3 g_skelDrawScales;
