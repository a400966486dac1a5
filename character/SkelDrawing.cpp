// Drawing the posed character through the pipeline: the shaded parts, reflection overlays, the
// stitched faces and the mirror image in the ground, silhouettes and bones.
#include <cmath>

#include "character/PoseMath.h"
#include "character/SkelInstance.h"
#include "engine/Camera.h"
#include "engine/Pipeline3d.h"

// The light's place in the world, used as a point: lightParts() carries it into each part's space
// and normalizes it there.
const Cvector3 g_skelDrawScales(16384, 12000, 16384);

using namespace pose_math;

namespace {

constexpr int kShadeLevel = 240;
constexpr int kMirrorShadeLevel = 64;
constexpr float kShadeFloor = 0.45f;
constexpr Ccolour kOutlineColour{0, 0, 0, 64};
constexpr uint16_t kJointColour = 0xF800;
constexpr uint16_t kBoneColour = 0x07C0;
constexpr uint16_t kAxisColours[3] = {0xF800, 0x07C0, 0x001F};
const Cvector3 kAxisEnds[3] = {{16, 0, 0}, {0, 32, 0}, {0, 0, 64}};

// Part to view: the inverse of the world matrix moved by an offset, then the camera's rotation.
Cmatrix34 partToView(const CskelPart& part, const Cvector3& offset, const Ccamera& camera) {
    // world leads from the world to the part, so its inverse places the part. The offset is in
    // world axes and must be added before the camera turns them.
    Cmatrix34 m = inverseOf(part.world);
    m.setPosition(m.position() + offset);
    return then(m, camera.rotation);
}

void project(Cpipeline3d& pipe, const Cmatrix34& scaled, const Cvector3& p, const Cvertex& source,
             const CskelPart& owner, CrenderVertex& out) {
    pipe.transformInto(out, scaled, p);
    out.colour = source.colour;
    out.sourceVertex = &source;
    out.owner = &owner;
}

}  // namespace

// run starts at the part's own first vertex, and light is a unit vector in the part's space, like
// the normals. One grey replaces red, green and blue; alpha stays. At level 64 a vertex turned
// away gets 28 (64 times 0.45, cut down).
void CskelPart::shadeVertices(CrenderVertex* run, const Cvector3& light, int level) const {
    for (int32_t i = 0; i < vertexCount; ++i) {
        float g = i < int32_t(vertexNormals.size()) ? vecDot(light, vertexNormals[size_t(i)]) : 0;
        if (g > 1.0f) g = 1.0f;
        // Written as a negation so that a NaN also lands on the floor; converting it to uint8_t
        // would be undefined.
        if (!(g >= kShadeFloor)) g = kShadeFloor;
        const auto shade = uint8_t(float(level) * g);
        Ccolour& c = run[i].colour;
        c.r = c.g = c.b = shade;
    }
}

void CskelPart::queueReflectionFaces(const Ccamera& camera, CrenderVertex* base, int runLength) {
    if (!g_pipeline || vertexCount == 0 || faceCount == 0 || vertexNormals.empty() ||
        reflectionFaceCount == 0)
        return;
    const Cmatrix34 s = then(inverseOf(world), inverseOf(camera.rotation));
    for (Cface& face : reflectionFaces) {
        const bool halfbrite = face.attributes & kFaceHalfbrite;
        const int corners = queueCornerCount(face);
        for (int k = 0; k < corners; ++k) {
            // Faces number their corners in the character's joined array, normals in the part:
            // with firstVertex 100, corner 130 uses normal 30.
            const int32_t own = int32_t(face.index[k]) - firstVertex;
            if (own < 0 || own >= vertexCount) continue;
            const Cvector3 n = s.rotate(vertexNormals[size_t(own)]);
            // Maps the normal's x and y to at most 63 either side of a centre: (64, 192) for
            // halfbrite faces, (192, 64) for the others. For a plain face with x and y both 0.5, u
            // is 192 + 31.5, cut to 223, and v is 64 - 31.5, cut to 32.
            face.uv[k][0] = std::trunc(63 * n.x + (halfbrite ? 64 : 192));
            face.uv[k][1] = std::trunc((halfbrite ? 192 : 64) - 63 * n.y);
        }
    }
    g_pipeline->faceQueue().cullAndQueueFaces(base, runLength, reflectionFaces.data(),
                                              reflectionFaceCount);
}

void CskelPart::drawSilhouette(const Ccamera& camera, const Cvector3& rootPosition,
                               const Cvector3& /*rootRotation*/, Ccolour colour) const {
    if (!g_pipeline || vertexCount == 0) return;
    Cpipeline3d& pipe = *g_pipeline;
    const CrenderVertex* run =
        pipe.transformVertices(partToView(*this, rootPosition - camera.position, camera),
                               vertices.data(), vertexCount, this);
    if (!run || faceCount == 0) return;
    // The faces address the character's vertex array; the run holds the part's own vertices.
    auto visible = [&](int32_t f) {
        if (f < 0 || f >= faceCount) return false;
        Cface own = faces[size_t(f)];
        const int corners = queueCornerCount(own);
        for (int k = 0; k < corners; ++k) {
            const int32_t v = int32_t(own.index[k]) - firstVertex;
            if (v < 0 || v >= vertexCount) return false;
            own.index[k] = uint16_t(v);
        }
        return pipe.faceQueue().isFaceVisible(run, own) != 0;
    };
    for (int32_t e = 0; e < edgeCount; ++e) {
        const CskelEdge& edge = edges[size_t(e)];
        // An edge is outline where exactly one of its two faces is visible, or where its only face
        // is. On a box seen head-on the four edges round the front are drawn, but not the diagonal
        // between the front's two triangles. ikFlag draws every edge instead.
        const bool draw = ikFlag || (edge.face2 >= 0 ? visible(edge.face1) != visible(edge.face2)
                                                     : visible(edge.face1));
        if (!draw) continue;
        // Edge ends need no firstVertex taken off: makeEdges() ran while the faces still numbered
        // the part's own vertices, and this run holds just those.
        const CrenderVertex& a = run[edge.a];
        const CrenderVertex& b = run[edge.b];
        // A vertex behind the near plane has no screen position.
        if (a.behind || b.behind) continue;
        pipe.drawLine(a.screenX, a.screenY, b.screenX, b.screenY, colour);
    }
}

void CskelInstance::lightParts(CrenderVertex* base, int level) {
    for (const CskelPart& part : parts) {
        if (part.vertexCount == 0) continue;
        Cvector3 light = inverseOf(partToWorld(part)).transform(g_skelDrawScales);
        light.normalize();
        part.shadeVertices(base + part.firstVertex, light, level);
    }
}

CskelPart* CskelInstance::render(const Ccamera& camera, int x, int y) {
    if (!g_pipeline || parts.empty()) return nullptr;
    Cpipeline3d& pipe = *g_pipeline;
    updateWorld();
    // The whole character is one run, so that the faces' corner indices address it; a pool that
    // cannot hold it draws nothing of the character.
    CrenderVertex* base = vertexCount > 0 ? pipe.allocVertices(vertexCount) : nullptr;
    const Cvector3 offset = rootPosition - camera.position;
    for (const CskelPart& part : parts) {
        if (part.vertexCount == 0) continue;
        if (part.ikFlag) part.drawSilhouette(camera, rootPosition, rootRotation, kOutlineColour);
        if (!base) continue;
        const Cmatrix34 scaled = pipe.focalScaled(partToView(part, offset, camera));
        for (int32_t i = 0; i < part.vertexCount; ++i) {
            const Cvertex& v = part.vertices[size_t(i)];
            project(pipe, scaled, Cvector3(v.x, v.y, v.z), v, part, base[part.firstVertex + i]);
        }
    }
    if (!base) return nullptr;
    // Must follow project(), which copies the source colour over the vertex and would undo the
    // shading.
    lightParts(base, kShadeLevel);

    CfaceQueue& queue = pipe.faceQueue();
    for (CskelPart& part : parts) {
        queue.cullAndQueueFaces(base, vertexCount, part.faces.data(), part.faceCount);
        part.queueReflectionFaces(camera, base, vertexCount);
    }
    CskelPart* picked = nullptr;
    // Picked before the stitched faces and the mirror image are queued, so neither can stand in
    // for a part. An owner that is none of these parts leaves picked null.
    if (const void* owner = pipe.pickNearest({x, y})) {
        for (CskelPart& part : parts)
            if (&part == owner) picked = &part;
    }
    if (stitchedFaceCount > 0)
        queue.cullAndQueueFaces(base, vertexCount, stitchedFaces.data(), stitchedFaceCount);
    queueMirror(camera);
    return picked;
}

void CskelInstance::queueMirror(const Ccamera& camera) {
    Cpipeline3d& pipe = *g_pipeline;
    if (allFaceCount == 0) return;
    // The reflected positions need a second run, numbered like the first; without room for it only
    // the mirror image is left out.
    CrenderVertex* base = pipe.allocVertices(vertexCount);
    if (!base) return;
    Cvector3 angles;
    camera.rotation.eulerAngles(angles);
    Cmatrix34 view;
    // Takes world points straight to the view. The parts pass through world space here, not
    // partToView(), because the reflection is a change of sign in world y.
    view.fromEulerAndPosition(angles, camera.rotation.rotate(camera.position * -1.0f));
    const Cmatrix34 scaled = pipe.focalScaled(view);
    for (const CskelPart& part : parts) {
        const Cmatrix34 toWorld = partToWorld(part);
        for (int32_t i = 0; i < part.vertexCount; ++i) {
            const Cvertex& v = part.vertices[size_t(i)];
            Cvector3 p = toWorld.transform(Cvector3(v.x, v.y, v.z));
            p.y = -p.y;  // reflected in the ground plane
            project(pipe, scaled, p, v, part, base[part.firstVertex + i]);
        }
    }
    // Lit from the parts' unreflected places, so the image repeats the character's shading, only
    // darker.
    lightParts(base, kMirrorShadeLevel);
    // buildParts() reversed the corner order of allFaces, which makes up for the mirroring: a
    // reflected face winds the other way round and would otherwise be culled just when it faces
    // the camera.
    pipe.faceQueue().cullAndQueueFaces(base, vertexCount, allFaces.data(), allFaceCount);
}

void CskelInstance::drawOutlines(const Ccamera& camera) {
    updateWorld();
    for (const CskelPart& part : parts)
        part.drawSilhouette(camera, rootPosition, rootRotation, kOutlineColour);
}

// Does not call updateWorld() itself, unlike render() and drawOutlines(), so the pose must be
// current before the call.
void CskelInstance::drawBones(const Ccamera& camera) {
    if (!g_pipeline) return;
    Cpipeline3d& pipe = *g_pipeline;
    const Cmatrix34& view = camera.rotation;
    const Cvector3& eye = camera.position;
    // Stores every joint before the loops below read them. A part without children also gets a
    // point at its bone's end, as no child's joint marks it.
    for (CskelPart& part : parts) {
        const Cmatrix34 toWorld = partToWorld(part);
        part.joint = toWorld.position();
        pipe.drawPoint3d(part.joint - eye, kJointColour, view);
        if (!part.firstChild)
            pipe.drawPoint3d(toWorld.transform(part.boneEnd) - eye, kJointColour, view);
    }
    for (const CskelPart& part : parts)
        if (part.parent)
            pipe.drawLine3d(part.parent->joint - eye, part.joint - eye, kBoneColour, view);
    for (const CskelPart& part : parts) {
        const Cmatrix34 toWorld = partToWorld(part);
        for (int axis = 0; axis < 3; ++axis)
            pipe.drawLine3d(part.joint - eye, toWorld.transform(kAxisEnds[axis]) - eye,
                            kAxisColours[axis], view);
    }
}
