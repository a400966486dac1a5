/*
 * Edits a mesh in place: sizing its arrays, centring it, joining another mesh to it, dropping
 * unused vertices and mirroring it. The lengths of the two vectors are capacities and the counts
 * say how much is in use, so loops run to the counts and an append makes room before it writes.
 * Whatever moves or renumbers vertices must also rewrite the face indices, which are positions in
 * the vertex array.
 */
#include "foundation/Mesh.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angle.h"
#include "foundation/Matrix34.h"

void Cmesh::allocate(int32_t vertexCapacity, int32_t faceCapacity) {
    vertices.assign(static_cast<size_t>(vertexCapacity <= 0 ? 64 : vertexCapacity), Cvertex());
    faces.assign(static_cast<size_t>(faceCapacity <= 0 ? 64 : faceCapacity), Cface());
}

void Cmesh::clear() {
    // Swapping with an empty vector gives the memory back, which the vector's own clear() need not
    // do.
    std::vector<Cvertex>().swap(vertices);
    std::vector<Cface>().swap(faces);
    faceCount = vertexCount = 0;
}

void Cmesh::resize(int32_t vertexCapacity, int32_t faceCapacity) {
    vertexCapacity = std::max(vertexCapacity, 0);
    faceCapacity = std::max(faceCapacity, 0);
    if (vertexCapacity != this->vertexCapacity()) {
        std::vector<Cvertex> grown(static_cast<size_t>(vertexCapacity));
        // Only slots in use are carried over, cut to the new size; the rest start as default
        // records. The inner max keeps a negative count from becoming a huge size_t.
        std::copy_n(vertices.begin(), std::min<size_t>(std::max(vertexCount, 0), grown.size()),
                    grown.begin());
        vertices.swap(grown);
    }
    if (faceCapacity != this->faceCapacity()) {
        std::vector<Cface> grown(static_cast<size_t>(faceCapacity));
        std::copy_n(faces.begin(), std::min<size_t>(std::max(faceCount, 0), grown.size()),
                    grown.begin());
        faces.swap(grown);
    }
}

void Cmesh::centerOnBox() {
    if (vertexCount <= 0) return;
    Cvector3 low(999999, 999999, 999999), high(-999999, -999999, -999999);
    for (int32_t i = 0; i < vertexCount; ++i) {
        const Cvertex& v = vertices[i];
        low.set(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high.set(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    // The middle of the extremes, not the mean of the vertices: x running from 2 to 10 gives 6,
    // and afterwards runs from -4 to 4.
    Cvector3 centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    for (int32_t i = 0; i < vertexCount; ++i) {
        vertices[i].x -= centre.x;
        vertices[i].y -= centre.y;
        vertices[i].z -= centre.z;
    }
}

void Cmesh::append(const Cmesh& other) {
    const int32_t v = vertexCount, f = faceCount;
    const int32_t ov = other.vertexCount, of = other.faceCount;
    if (vertexCapacity() < v + ov || faceCapacity() < f + of) resize(v + ov, f + of);
    std::copy_n(other.vertices.begin(), ov, vertices.begin() + v);
    std::copy_n(other.faces.begin(), of, faces.begin() + f);
    // The copied faces still count from the other mesh's first vertex, which now sits at v: with 8
    // vertices here before, index 0 becomes 8. Indices are 16-bit, so the joined vertex count has
    // to fit them.
    for (int32_t i = f; i < f + of; ++i) {
        Cface& face = faces[i];
        for (int k = 0; k < face.cornerCount && k < 4; ++k)
            face.index[k] = static_cast<uint16_t>(face.index[k] + v);
    }
    vertexCount = v + ov;
    faceCount = f + of;
}

void Cmesh::appendTransformed(const Cmesh& other, const Cvector3& position, const Cvector3& angles,
                              bool weld) {
    // A first estimate only. Without weld every corner gets its own vertex, so a cube of 8
    // vertices and 6 quads adds 24, and the loop below grows the arrays as needed.
    if (vertexCapacity() < vertexCount + other.vertexCount ||
        faceCapacity() < faceCount + other.faceCount)
        resize(vertexCount + other.vertexCount, faceCount + other.faceCount);
    Cmatrix34 placement;
    placement.fromEulerAndPosition(angles, position);
    for (int32_t i = 0; i < other.faceCount; ++i) {
        const Cface& source = other.faces[i];
        const int n = std::clamp<int>(source.cornerCount, 0, 4);
        // Makes room for the worst case, n new corners and one face, before any is written. The
        // spare 64 vertices and 32 faces save a resize on each following face.
        if (vertexCapacity() < vertexCount + n || faceCapacity() < faceCount + 1)
            resize(vertexCount + n + 64, faceCount + 33);
        Cface copy = source;
        for (int k = 0; k < n; ++k) {
            const Cvertex& corner = other.vertices[source.index[k]];
            Cvector3 p = placement.transform(Cvector3(corner.x, corner.y, corner.z));
            int32_t found = -1;
            if (weld) {
                // The search includes vertices added by this call, so corners shared within the
                // other mesh join again. The first match wins, even if a later vertex is nearer.
                for (int32_t j = 0; j < vertexCount; ++j) {
                    const Cvertex& w = vertices[j];
                    if (std::fabs(w.x - p.x) < 1.0f && std::fabs(w.y - p.y) < 1.0f &&
                        std::fabs(w.z - p.z) < 1.0f) {
                        found = j;
                        break;
                    }
                }
            }
            if (found < 0) {
                found = vertexCount++;
                vertices[found].x = p.x;
                vertices[found].y = p.y;
                vertices[found].z = p.z;
            }
            copy.index[k] = static_cast<uint16_t>(found);
        }
        faces[faceCount++] = copy;
    }
}

void Cmesh::removeUnusedVertices() {
    if (vertexCount <= 0) return;
    // -1 marks an unused vertex and 0 a used one, until the second loop puts the new position in
    // place of the 0. With vertex 1 of four unused, the table ends as 0, -1, 1, 2, so a corner at
    // 3 moves to 2.
    std::vector<int32_t> newIndex(static_cast<size_t>(vertexCount), -1);
    for (int32_t i = 0; i < faceCount; ++i) {
        const Cface& face = faces[i];
        for (int k = 0; k < face.cornerCount && k < 4; ++k)
            if (face.index[k] < vertexCount) newIndex[face.index[k]] = 0;
    }
    std::vector<Cvertex> kept;
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (newIndex[i] < 0) continue;
        newIndex[i] = static_cast<int32_t>(kept.size());
        kept.push_back(vertices[i]);
    }
    for (int32_t i = 0; i < faceCount; ++i) {
        Cface& face = faces[i];
        for (int k = 0; k < face.cornerCount && k < 4; ++k)
            if (face.index[k] < vertexCount)
                face.index[k] = static_cast<uint16_t>(newIndex[face.index[k]]);
    }
    // The array now has no spare room: its capacity equals the new count.
    vertices.swap(kept);
    vertexCount = static_cast<int32_t>(vertices.size());
}

void Cmesh::flip3dfAxes() {
    Cmatrix34 r;
    r.fromEuler(Cvector3(0, 0, kPi));
    for (int32_t i = 0; i < vertexCount; ++i) {
        Cvertex& v = vertices[i];
        // Negating y and then turning half round about z leaves only x negated, up to rounding:
        // (1, 2, 3) becomes (1, -2, 3), then (-1, 2, 3).
        Cvector3 p = r.rotate(Cvector3(v.x, -v.y, v.z));
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    // Mirroring one axis turns the corner order of each face around, so the faces are reversed to
    // keep their sides.
    for (int32_t i = 0; i < faceCount; ++i) faces[i].reverse();
}
