// Face tools on the edited model: splitting edges, turning the shared edge of two triangles,
// merging two triangles into a quad and splitting a quad, flipping faces, and the face queries
// they share.
#include <algorithm>
#include <cmath>

#include "foundation/Plane.h"
#include "scene/SceneModel.h"

namespace {

// Compares direction including its sign, so two triangles in one plane that face opposite ways do
// not match.
bool sameNormal(const Cvector3& a, const Cvector3& b) {
    return std::fabs(a.x - b.x) <= 0.00001f && std::fabs(a.y - b.y) <= 0.00001f &&
           std::fabs(a.z - b.z) <= 0.00001f;
}

// The corner of a triangle that is neither a nor b.
int otherCorner(const Cface& face, int a, int b) {
    // Only the first three corners are looked at, so the face must be a triangle. The result is a
    // corner position, not a vertex index.
    for (int k = 0; k < 3; ++k)
        if (face.index[k] != a && face.index[k] != b) return k;
    return -1;
}

// Gives the position of the first corner that holds vertex v, or -1 when the face does not use it.
int cornerOf(const Cface& face, int v) {
    for (int k = 0; k < face.corners(); ++k)
        if (face.index[k] == v) return k;
    return -1;
}

void copyUv(float (&to)[2], const float (&from)[2]) {
    to[0] = from[0];
    to[1] = from[1];
}

// The two triangles f and g sharing the edge (a, b), read the way turning and merging read them:
// p and q their corners off the edge, and a, b swapped when needed so that f runs p, a, b.
struct EdgePair {
    int p, q, a, b;
};
// Both faces must be triangles that hold the edge, since the corner positions found are used as
// subscripts unchecked. With f = (7, 2, 5), g = (5, 2, 9) and the edge 5, 2, p is 7 and q is 9;
// the corner after 7 is 2, so a and b are swapped to 2 and 5.
EdgePair readPair(const Cface& f, const Cface& g, int a, int b) {
    const int p = f.index[otherCorner(f, a, b)];
    const int q = g.index[otherCorner(g, a, b)];
    if (f.index[(cornerOf(f, p) + 1) % 3] != a) std::swap(a, b);
    return {p, q, a, b};
}

}  // namespace

// --- Queries

int CsceneModel::triangleEdgeIndex(int f, int a, int b) const {
    if (!isFace(f) || mesh.faces[f].cornerCount != 3) return -1;
    const Cface& face = mesh.faces[f];
    // Edge i runs from corner i to the next one, and the last wraps round: in (4, 6, 9) the edge
    // 9-4 is 2. Both directions match because neighbouring faces usually walk a shared edge in
    // opposite ways. The -1 also covers an invalid face and a quad.
    for (int i = 0; i < 3; ++i) {
        const int c0 = face.index[i], c1 = face.index[(i + 1) % 3];
        if ((c0 == a && c1 == b) || (c0 == b && c1 == a)) return i;
    }
    return -1;
}

int CsceneModel::quadDiagonalIndex(int f, int a, int b) const {
    if (!isFace(f) || mesh.faces[f].cornerCount != 4) return -1;
    const Cface& face = mesh.faces[f];
    // Pairs 2 and 3 are pairs 0 and 1 read backwards, and both directions are tested, so a match
    // comes back as 0 or 1.
    for (int i = 0; i < 4; ++i) {
        const int c0 = face.index[i], c1 = face.index[(i + 2) % 4];
        if ((c0 == a && c1 == b) || (c0 == b && c1 == a)) return i;
    }
    return -1;
}

int CsceneModel::faceUsesVertex(int v, int f) const {
    return isFace(f) && v >= 0 && cornerOf(mesh.faces[f], v) >= 0 ? 1 : 0;
}

int CsceneModel::isVertexUsed(int v) const {
    for (int f = 0; f < mesh.faceCount; ++f)
        if (faceUsesVertex(v, f)) return 1;
    return 0;
}

// A face that held both vertices is left with the same corner twice; weldVertices clears such
// faces away afterwards with removeDegenerateFaces.
void CsceneModel::replaceVertexIndex(int from, int to) {
    for (int f = 0; f < mesh.faceCount; ++f) {
        Cface& face = mesh.faces[f];
        for (int k = 0; k < face.corners(); ++k)
            if (face.index[k] == from) face.index[k] = uint16_t(to);
    }
}

// --- Splitting edges

void CsceneModel::splitPickedEdges() {
    if (g_vertexSelectionCount < 2) return;
    // Picks are read as a chain: three picks split two edges, and the last is not joined to the
    // first. The new middles are appended at the end, so the picks still to come keep their
    // indices.
    for (int k = 1; k < g_vertexSelectionCount; ++k)
        splitEdge(g_vertexSelection[k - 1], g_vertexSelection[k]);
    clearPicks();
}

// Every triangle on the edge gets the same middle vertex, so the surface stays joined there. Quads
// are passed over, since triangleEdgeIndex accepts triangles only.
void CsceneModel::splitEdge(int a, int b) {
    if (!isVertex(a) || !isVertex(b)) return;
    const Cvector3 middle = (vertexPosition(a) + vertexPosition(b)) * 0.5f;
    int h = -1;
    // Faces appended on the way are walked too; none of them holds the edge any more.
    for (int f = 0; f < mesh.faceCount; ++f) {
        const int l = triangleEdgeIndex(f, a, b);
        if (l < 0) continue;
        // The middle is added when the first triangle turns up, so an edge without triangles
        // leaves no stray vertex, and reaching the vertex limit returns with no face changed.
        if (h < 0 && (h = appendVertex(middle)) < 0) return;
        // The edge runs from corner l to corner m, and t is opposite. Splitting edge 1-2 of (1, 2,
        // 3) at h shrinks the face to (1, h, 3) and adds (h, 2, 3).
        const int m = (l + 1) % 3, t = (m + 1) % 3;
        // The reference is taken after appendVertex, which may have resized the mesh, and is not
        // used again once a face has been appended.
        Cface& face = mesh.faces[f];
        const int o = face.index[m], u = face.index[t];
        face.index[m] = uint16_t(h);
        // A face without attributes has no texture coordinates to share out; its second half is
        // built like a new face, with its own random colour and turned to the camera.
        if (face.attributes == 0) {
            addTriangle(h, o, u);
            continue;
        }
        const float w[2] = {(face.uv[l][0] + face.uv[m][0]) / 2,
                            (face.uv[l][1] + face.uv[m][1]) / 2};
        // The new half copies everything else from the old face. It must take corner m's old
        // coordinates before the face's own corner m is set to the average w.
        Cface copy = face;
        copy.index[0] = uint16_t(h);
        copy.index[1] = uint16_t(o);
        copy.index[2] = uint16_t(u);
        copyUv(copy.uv[0], w);
        copyUv(copy.uv[1], face.uv[m]);
        copyUv(copy.uv[2], face.uv[t]);
        copyUv(face.uv[m], w);
        appendFace(copy);
    }
}

// --- Turning and merging

void CsceneModel::turnPickedEdge() {
    if (g_vertexSelectionCount < 2) return;
    turnEdge(g_vertexSelection[0], g_vertexSelection[1]);
    clearPicks();
}

void CsceneModel::turnEdge(int a, int b) {
    // Once turned, neither face holds the edge a-b, so the walk can go on to further pairs: an
    // edge shared by four triangles is turned in two pairs.
    for (int f = 0; f < mesh.faceCount; ++f) {
        if (triangleEdgeIndex(f, a, b) < 0) continue;
        const Cvector3 nf = faceNormal(mesh.faces[f], mesh.vertices.data());
        int best = -1;
        float bestDot = 0;
        for (int g = f + 1; g < mesh.faceCount; ++g) {
            if (triangleEdgeIndex(g, a, b) < 0) continue;
            const float dot = vecDot(nf, faceNormal(mesh.faces[g], mesh.vertices.data()));
            // The partner is the later triangle whose normal agrees best with f's; the first one
            // found is taken even if its dot product is negative.
            if (best < 0 || dot > bestDot) {
                best = g;
                bestDot = dot;
            }
        }
        if (best >= 0) turnEdgeOfPair(a, b, f, best);
    }
}

void CsceneModel::turnEdgeOfPair(int a, int b, int f, int g) {
    if (triangleEdgeIndex(f, a, b) < 0 || triangleEdgeIndex(g, a, b) < 0 || f == g) return;
    Cface& ff = mesh.faces[f];
    Cface& gf = mesh.faces[g];
    // Turning edge 2-3 of (1, 2, 3) and (3, 2, 4) reads p = 1, a = 2, b = 3, q = 4 and gives (1,
    // 2, 4) and (4, 3, 1). Both results follow the winding of f.
    const EdgePair e = readPair(ff, gf, a, b);
    // The corner positions must be found before the indices are overwritten, because they say
    // where the old texture coordinates lie.
    const int fp = cornerOf(ff, e.p), fa = cornerOf(ff, e.a), fb = cornerOf(ff, e.b);
    const int gq = cornerOf(gf, e.q), ga = cornerOf(gf, e.a), gb = cornerOf(gf, e.b);
    // Texture coordinates follow their vertices only where the two faces agree on the edge.
    const bool follow = (ff.attributes & kFaceTextured) && (gf.attributes & kFaceTextured) &&
                        ff.uv[fa][0] == gf.uv[ga][0] && ff.uv[fa][1] == gf.uv[ga][1] &&
                        ff.uv[fb][0] == gf.uv[gb][0] && ff.uv[fb][1] == gf.uv[gb][1];
    // The coordinates are exchanged between the two faces, so they are read from copies; ff.uv[0],
    // for one, may be overwritten before the second face needs p's old coordinates.
    const Cface oldF = ff, oldG = gf;
    ff.index[0] = uint16_t(e.p), ff.index[1] = uint16_t(e.a), ff.index[2] = uint16_t(e.q);
    gf.index[0] = uint16_t(e.q), gf.index[1] = uint16_t(e.b), gf.index[2] = uint16_t(e.p);
    if (!follow) return;
    copyUv(ff.uv[0], oldF.uv[fp]);
    copyUv(ff.uv[1], oldF.uv[fa]);
    copyUv(ff.uv[2], oldG.uv[gq]);
    copyUv(gf.uv[0], oldG.uv[gq]);
    copyUv(gf.uv[1], oldG.uv[gb]);
    copyUv(gf.uv[2], oldF.uv[fp]);
}

void CsceneModel::mergeTriangles() {
    if (g_vertexSelectionCount < 2) return;
    const int a = g_vertexSelection[0], b = g_vertexSelection[1];
    // At most one pair is merged, the first that passes every test below; a face without a fitting
    // partner just hands over to the next.
    for (int f = 0; f < mesh.faceCount; ++f) {
        if (triangleEdgeIndex(f, a, b) < 0) continue;
        const Cvector3 nf = faceNormal(mesh.faces[f], mesh.vertices.data());
        // Only the first later triangle with the same normal is considered for f. If it then fails
        // on texture or attributes, the search goes on with the next f.
        int g = f + 1;
        while (g < mesh.faceCount &&
               (triangleEdgeIndex(g, a, b) < 0 ||
                !sameNormal(nf, faceNormal(mesh.faces[g], mesh.vertices.data()))))
            ++g;
        if (g >= mesh.faceCount) continue;
        // Copies are needed because both faces are deleted before the quad is appended.
        const Cface ff = mesh.faces[f], gf = mesh.faces[g];
        const EdgePair e = readPair(ff, gf, a, b);
        const bool fTextured = ff.attributes & kFaceTextured;
        const bool gTextured = gf.attributes & kFaceTextured;
        Cface quad;
        if (fTextured && gTextured && ff.attributes == gf.attributes && ff.texture == gf.texture) {
            // Both faces must agree on the edge's coordinates within 4 texels on each axis.
            const int fa = cornerOf(ff, e.a), ga = cornerOf(gf, e.a);
            const int fb = cornerOf(ff, e.b), gb = cornerOf(gf, e.b);
            bool close = true;
            for (int axis = 0; axis < 2; ++axis)
                close = close && std::fabs(ff.uv[fa][axis] - gf.uv[ga][axis]) < 4 &&
                        std::fabs(ff.uv[fb][axis] - gf.uv[gb][axis]) < 4;
            if (!close) continue;
            // The coordinates go round the quad as p, a, q, b. The two edge corners take the mean
            // of both faces, so 10 and 12 become 11, while p and q keep their own.
            const float uv[4][2] = {
                {ff.uv[cornerOf(ff, e.p)][0], ff.uv[cornerOf(ff, e.p)][1]},
                {(ff.uv[fa][0] + gf.uv[ga][0]) / 2, (ff.uv[fa][1] + gf.uv[ga][1]) / 2},
                {gf.uv[cornerOf(gf, e.q)][0], gf.uv[cornerOf(gf, e.q)][1]},
                {(ff.uv[fb][0] + gf.uv[gb][0]) / 2, (ff.uv[fb][1] + gf.uv[gb][1]) / 2}};
            quad.makeTexQuad(ff.attributes, uint16_t(e.p), uint16_t(e.a), uint16_t(e.q),
                             uint16_t(e.b), uv, ff.texture);
            quad.colour = ff.colour;
        } else if (!fTextured && !gTextured && ff.attributes == gf.attributes) {
            quad = Cface::makeQuad(ff.attributes, ff.colour, uint16_t(e.p), uint16_t(e.a),
                                   uint16_t(e.q), uint16_t(e.b));
        } else {
            continue;
        }
        // g lies above f, so it goes first; deleting f first would move g down one place.
        deleteFace(g);
        deleteFace(f);
        // The quad must face the way the triangles did, so it is reversed when its normal differs
        // from that of f.
        if (!sameNormal(faceNormal(quad, mesh.vertices.data()), nf)) quad.reverse();
        appendFace(quad);
        break;
    }
    clearPicks();
}

void CsceneModel::splitQuad() {
    if (g_vertexSelectionCount < 2) return;
    const int a = g_vertexSelection[0], b = g_vertexSelection[1];
    for (int f = 0; f < mesh.faceCount; ++f) {
        // The picks must be opposite corners of a quad, and only the first such quad is split.
        const int k = quadDiagonalIndex(f, a, b);
        if (k < 0) continue;
        // The copy outlives deleteFace, which moves the following faces over this slot.
        const Cface quad = mesh.faces[f];
        // Two faces come: the array grows when it cannot take both.
        if (mesh.faceCount >= mesh.faceCapacity() - 2)
            mesh.resize(mesh.vertexCapacity(), mesh.faceCapacity() + 32);
        deleteFace(f);
        static constexpr int kDiagonal13[2][3] = {{0, 1, 3}, {1, 2, 3}};
        static constexpr int kDiagonal02[2][3] = {{0, 1, 2}, {2, 3, 0}};
        // Diagonal 1-3 when the lower of the two corners is 1 (or 3), else 0-2.
        const auto& halves = k % 2 == 1 ? kDiagonal13 : kDiagonal02;
        for (const auto& half : halves) {
            const float uv[3][2] = {{quad.uv[half[0]][0], quad.uv[half[0]][1]},
                                    {quad.uv[half[1]][0], quad.uv[half[1]][1]},
                                    {quad.uv[half[2]][0], quad.uv[half[2]][1]}};
            appendFace(Cface::makeTexTriangle(quad.attributes, quad.colour, quad.index[half[0]],
                                              quad.index[half[1]], quad.index[half[2]], uv,
                                              quad.texture));
        }
        break;
    }
    clearPicks();
}

// --- Flipping

void CsceneModel::forFacesOfPicks(const std::function<void(Cface&)>& action) {
    for (int f = 0; f < mesh.faceCount; ++f) {
        Cface& face = mesh.faces[f];
        // Starting from the corner count keeps a face without corners from passing as fully
        // picked. The action works on a reference into mesh.faces, so it must not add or delete
        // faces.
        bool all = face.corners() > 0;
        for (int k = 0; k < face.corners() && all; ++k) all = isPicked(face.index[k]) != 0;
        if (all) action(face);
    }
}

void CsceneModel::flipPickedFaces() {
    forFacesOfPicks([](Cface& face) { face.reverse(); });
}

// Works on the selected face whatever the picks are.
void CsceneModel::flipSelectedFace() {
    if (isFace(selectedFace)) mesh.faces[selectedFace].reverse();
}
