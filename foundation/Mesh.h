#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/Face.h"
#include "foundation/Vector3.h"
#include "foundation/Vertex.h"

namespace platform {
class File;
}

// A vertex array and a face array with their counts; each array's length is its capacity.
// Invariant: the first cornerCount indices of every face in use are below vertexCount.
struct Cmesh {
    std::vector<Cvertex> vertices;
    std::vector<Cface> faces;
    int32_t faceCount = 0;
    int32_t vertexCount = 0;

    int32_t vertexCapacity() const { return static_cast<int32_t>(vertices.size()); }
    int32_t faceCapacity() const { return static_cast<int32_t>(faces.size()); }

    // On an empty mesh: allocates both arrays (a capacity <= 0 becomes 64); counts unchanged.
    void allocate(int32_t vertexCapacity, int32_t faceCapacity);
    void clear();
    // New capacities, keeping what fits; the counts are not changed.
    void resize(int32_t vertexCapacity, int32_t faceCapacity);

    // The mesh body: counts, capacities, positions, face records. The object file is the body.
    void writeBody(platform::File& file) const;
    // Reads a body whole, or throws FileException and leaves the mesh empty.
    void readBody(platform::File& file);
    // Writes baseName + ".o3d"; 1 on success, 0 (with a message box) on failure.
    int saveO3d(std::string_view baseName) const;
    // Reads the file of that full name; 1 on success, 0 (with a message box, the mesh empty).
    int loadO3d(std::string_view path);

    void centerOnBox();
    void append(const Cmesh& other);
    // Appends the other mesh placed by a position and Euler angles; with weld, corners reuse the
    // first vertex within 1.0 on every axis.
    void appendTransformed(const Cmesh& other, const Cvector3& position, const Cvector3& angles,
                           bool weld);
    void removeUnusedVertices();
    // The axis change of imported 3DF meshes: x negated, faces reversed.
    void flip3dfAxes();
};
