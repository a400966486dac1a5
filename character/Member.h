#pragma once

#include <cstdint>
#include <vector>

#include "character/FixedName.h"
#include "foundation/Face.h"
#include "foundation/Vector3.h"
#include "foundation/Vertex.h"

class CsceneModel;
class CobjectLookup;

namespace platform {
class File;
}

inline constexpr int kMemberSlotCount = 8;
// Member vertex numbers are 16-bit corner indices in the member's faces, where 0xFFFE marks a
// corner outside the member and 0xFFFF no corner: numbers 0..0xFFFD, so 65,534 vertices.
inline constexpr int32_t kMaxMemberVertices = 0xFFFE;
inline constexpr uint16_t kOutsideCorner = 0xFFFE;

// A boundary face's place in the source mesh.
struct CboundaryRecord {
    uint16_t sourceFace = 0;
    // The face's source corner indices; only the first corner-count entries are significant.
    uint16_t sourceCorners[4] = {};
};

// A member: a named set of vertices of one scene model's mesh, with its pivot, two further
// points and eight attachment slots, and the vertices and faces copied from that set.
class Cmember {
public:
    CmemberName name;
    // The scene object the member takes its vertices from.
    CmemberName sourceName;
    // Vertex indices into the source mesh, in the order they were picked.
    std::vector<int32_t> indices;
    // The single undo copy of the index list.
    std::vector<int32_t> savedIndices;
    // The scene model named by sourceName, or none. Cleared when that object is freed.
    CsceneModel* sourceModel = nullptr;
    Cvector3 pivot;   // origin of the member, in the source model's coordinates
    Cvector3 point2;  // the direction from the pivot to it orients the member's part
    Cvector3 point3;
    // Slot 1 ends the member's bone; slot k+1 attaches the k-th child of its node.
    Cvector3 slots[kMemberSlotCount];

    // Made by build from the index list, the source mesh and the pivot.
    std::vector<Cface> innerFaces;      // corners renumbered to the vertex copies
    std::vector<Cvertex> vertexCopies;  // one per index, relative to the pivot
    std::vector<Cface> boundaryFaces;   // corners in the member renumbered, others 0xFFFE
    std::vector<CboundaryRecord> boundaryRecords;  // one per boundary face

    int32_t vertexCount() const { return static_cast<int32_t>(indices.size()); }

    // Makes the vertex copies, inner faces, boundary faces and records again. Without an index
    // list or a source model with vertices, the member is left without any of them.
    void build();
    // Frees the index lists and everything build makes.
    void freeGeometry();

    // Rebuilds the member (when it has a source model) and writes its record, version 2.
    void write(platform::File& file);
    // Reads a record of version 1 or 2 over this member and looks its source model up by name.
    // False when the source is missing or is not a model. A record that fails validation throws
    // FileException.
    bool read(platform::File& file, const CobjectLookup& objects);
};
