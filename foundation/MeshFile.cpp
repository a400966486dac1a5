// The mesh body and the object file .o3d.
#include <string>
#include <utility>

#include "foundation/FileTransfer.h"
#include "foundation/Mesh.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"

namespace {

// Three 4-byte floats: x at 0, y at 4, z at 8.
constexpr int kVertexRecordSize = 12;

}  // namespace

// The field order is the file format and must match readBody. The counts go vertices first, the
// capacities faces first.
void Cmesh::writeBody(platform::File& file) const {
    file.writeI32(vertexCount);
    file.writeI32(faceCount);
    file.writeI32(faceCapacity());
    file.writeI32(vertexCapacity());
    uint8_t record[kVertexRecordSize];
    for (int32_t i = 0; i < vertexCount; ++i) {
        platform::putF32(record, vertices[i].x);
        platform::putF32(record + 4, vertices[i].y);
        platform::putF32(record + 8, vertices[i].z);
        file.write(record, sizeof record);
    }
    for (int32_t i = 0; i < faceCount; ++i) faces[i].write(file);
}

// Fills a local mesh and moves it in at the end, so an exception part-way leaves this mesh as it
// was.
void Cmesh::readBody(platform::File& file) {
    Cmesh read;
    const int32_t v = file.readI32();
    const int32_t f = file.readI32();
    file.readI32();  // stored capacities are not kept
    file.readI32();
    platform::requireValid(v >= 0 && f >= 0);
    // Checked before resize, so counts the file cannot hold allocate nothing. The two record sizes
    // differ, so the total is passed as a number of one-byte records: 8 vertices take 96 bytes,
    // plus the faces.
    file.requireRecords(int64_t(v) * kVertexRecordSize + int64_t(f) * kFaceRecordSize, 1);
    read.resize(v, f);
    uint8_t record[kVertexRecordSize];
    for (int32_t i = 0; i < v; ++i) {
        file.read(record, sizeof record);
        read.vertices[i].x = platform::getF32(record);
        read.vertices[i].y = platform::getF32(record + 4);
        read.vertices[i].z = platform::getF32(record + 8);
    }
    for (int32_t i = 0; i < f; ++i) {
        Cface& face = read.faces[i];
        face.read(file);
        // A corner index from the file must name a vertex that was read; an index equal to v is
        // already refused.
        for (int k = 0; k < face.cornerCount; ++k) platform::requireValid(face.index[k] < v);
    }
    read.vertexCount = v;
    read.faceCount = f;
    *this = std::move(read);
}

int Cmesh::saveO3d(std::string_view baseName, platform::PendingFiles* pending) const {
    const std::string name = std::string(baseName) + ".o3d";
    return writeWholeFile(
               name, [&](platform::File& file) { writeBody(file); }, pending)
               ? 1
               : 0;
}

int Cmesh::loadO3d(std::string_view path) {
    // Always returns true because readBody signals failure by throwing.
    auto read = [&](platform::File& file) {
        readBody(file);
        return true;
    };
    return readWholeFile(path, OnOpenFailure::report, read) == TransferResult::done ? 1 : 0;
}
