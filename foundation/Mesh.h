#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/Face.h"
#include "foundation/Vector3.h"
#include "foundation/Vertex.h"

namespace platform {
class File;
class PendingFiles;
}

// The most vertex lines an .asc file may announce: corner indices are 16-bit and 0xFFFF means
// no corner.
inline constexpr int32_t kMaxAscVertices = 0xFFFF;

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
    // Reads a body whole, or throws FileException and leaves the mesh as it was.
    void readBody(platform::File& file);
    // Writes baseName + ".o3d"; 1 on success, 0 (with a message box) on failure. With pending,
    // the file waits there to replace its target along with the rest of a set.
    int saveO3d(std::string_view baseName, platform::PendingFiles* pending = nullptr) const;
    // Reads the file of that full name; 1 on success, 0 (with a message box) on failure, which
    // leaves the mesh as it was: a file that cannot be opened or read never costs what was open.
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

    // Exchange formats (MeshAsc.cpp, Mesh3df.cpp, MeshMap.cpp). Each reader leaves the mesh as it
    // was, or empty where it says so, when it fails: never half-read.
    //
    // Reads a 3D Studio ASCII file; 1 on success. 0 and an empty mesh on failure: silently when
    // the file cannot be opened, else with the reading message.
    int importAsc(std::string_view path);
    // Writes baseName + ".asc"; 1 on success, 0 (with a message box) on failure. A mesh that
    // the importer could not read back whole is refused before anything is written
    // (canExportAsc).
    int exportAsc(std::string_view baseName, std::string_view objectName) const;
    // True when the .asc text of the mesh reads back as the same mesh: its name is one line, it
    // takes at most kMaxAscVertices vertex lines and every position written is finite. Otherwise
    // a message naming the object says why, and false.
    bool canExportAsc(std::string_view objectName) const;
    // The .asc text of this mesh, written to an open file (FileException on failure).
    void writeAsc(platform::File& file, std::string_view objectName) const;
    // Reads baseName + ".3df", applies baseName + ".map" when there is one and changes the axes.
    // 1 on success; 0 with the mesh unchanged when the .3df cannot be opened (silently) or either
    // file is refused (with a message).
    int import3df(std::string_view baseName);
    // Applies baseName + ".map" to the current faces; 1 when applied, 0 with the faces unchanged
    // when the file cannot be opened (silently) or is refused (with a message).
    int importMap(std::string_view baseName);
    // The .3df geometry alone, replacing both arrays; 1 when read, 0 with the mesh unchanged.
    int read3df(std::string_view path);
    // The .map face data applied to the current faces: kMapRead, kMapMissing (nothing changed) or
    // kMapRefused (message shown, nothing changed).
    int readMap(std::string_view path);
    static constexpr int kMapRead = 0;
    static constexpr int kMapMissing = -1;
    static constexpr int kMapRefused = -2;
};
