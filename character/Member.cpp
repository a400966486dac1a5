#include "character/Member.h"

#include <algorithm>

#include "scene/SceneModel.h"

void Cmember::build() {
    // Everything below is made from the index list and the source mesh; with nothing to make it
    // from, nothing of an earlier build may stay to be stitched against.
    vertexCopies.clear();
    innerFaces.clear();
    boundaryFaces.clear();
    boundaryRecords.clear();
    if (indices.empty() || !sourceModel) return;
    const Cmesh& mesh = sourceModel->mesh;
    const int32_t n = std::min(mesh.vertexCount, mesh.vertexCapacity());
    if (n <= 0) return;

    // Source vertex index -> member vertex number.
    std::vector<int32_t> numberOf(static_cast<size_t>(n), -1);
    vertexCopies.assign(indices.size(), Cvertex());
    for (size_t i = 0; i < indices.size(); ++i) {
        const int32_t k = indices[i];
        if (k < 0 || k >= n) continue;  // an index past the mesh keeps the default vertex
        Cvertex& copy = vertexCopies[i] = mesh.vertices[k];
        copy.x -= pivot.x;
        copy.y -= pivot.y;
        copy.z -= pivot.z;
        if (i < static_cast<size_t>(kMaxMemberVertices)) numberOf[k] = static_cast<int32_t>(i);
    }
    auto inside = [&](uint16_t corner) { return corner < n && numberOf[corner] >= 0; };

    const int32_t faceCount = std::min(mesh.faceCount, mesh.faceCapacity());
    for (int32_t f = 0; f < faceCount; ++f) {
        const Cface& face = mesh.faces[f];
        const int corners = std::clamp<int>(face.cornerCount, 0, 4);
        int in = 0;
        for (int k = 0; k < corners; ++k) in += inside(face.index[k]);
        if (in == 0) continue;
        if (in == corners) {
            Cface& copy = innerFaces.emplace_back(face);
            for (int k = 0; k < corners; ++k)
                copy.index[k] = static_cast<uint16_t>(numberOf[face.index[k]]);
            continue;
        }
        Cface& copy = boundaryFaces.emplace_back(face);
        CboundaryRecord& record = boundaryRecords.emplace_back();
        record.sourceFace = static_cast<uint16_t>(f);
        for (int k = 0; k < corners; ++k) record.sourceCorners[k] = face.index[k];
        // Absent corners (0xFFFF) stay as they are.
        for (uint16_t& corner : copy.index)
            if (corner < n)
                corner = numberOf[corner] >= 0 ? static_cast<uint16_t>(numberOf[corner])
                                               : kOutsideCorner;
    }
}

void Cmember::freeGeometry() {
    std::vector<int32_t>().swap(indices);
    std::vector<int32_t>().swap(savedIndices);
    std::vector<Cvertex>().swap(vertexCopies);
    std::vector<Cface>().swap(innerFaces);
    std::vector<Cface>().swap(boundaryFaces);
    std::vector<CboundaryRecord>().swap(boundaryRecords);
}
