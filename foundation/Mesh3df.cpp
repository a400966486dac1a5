// The .3df mesh of another modelling tool (geometry only; the face data is its .map).
#include <string>
#include <utility>
#include <vector>

#include "foundation/FileTransfer.h"
#include "foundation/Mesh.h"
#include "platform/LittleEndian.h"

namespace {

constexpr int kVertexRecordSize = 12;
constexpr uint16_t kTriangleEntry = 3;
constexpr uint16_t kEndOfFaces = 0;

// One face entry after its type word: an ignored word, then three or four indices.
Cface readFaceEntry(platform::File& file, uint16_t type, int32_t vertexCount) {
    const bool triangle = type == kTriangleEntry;
    uint8_t entry[10];
    file.read(entry, triangle ? 8 : 10);
    uint16_t index[4];
    for (int k = 0; k < 4; ++k) index[k] = platform::getU16(entry + 2 + 2 * k);
    const Ccolour white = makeColour(255, 255, 255);
    Cface face = triangle ? Cface::makeTriangle(0, white, index[0], index[1], index[2])
                          : Cface::makeQuad(0, white, index[0], index[1], index[2], index[3]);
    for (int k = 0; k < face.cornerCount; ++k) platform::requireValid(face.index[k] < vertexCount);
    return face;
}

Cmesh read3dfBody(platform::File& file) {
    file.readU16();  // not used
    const int32_t v = file.readI16();
    platform::requireValid(v >= 0);
    file.requireRecords(v, kVertexRecordSize);

    Cmesh mesh;
    mesh.vertices.resize(static_cast<size_t>(v));
    uint8_t record[kVertexRecordSize];
    for (Cvertex& vertex : mesh.vertices) {
        file.read(record, sizeof record);
        vertex.z = platform::getF32(record);
        vertex.y = platform::getF32(record + 4);
        vertex.x = platform::getF32(record + 8);
    }
    // The list ends at a type word of 0 or at the end of the file; each entry is read whole, so
    // the list cannot outgrow the file.
    std::vector<Cface> faces;
    for (;;) {
        uint8_t typeWord[2];
        const size_t got = file.readSome(typeWord, sizeof typeWord);
        if (got == 0) break;
        if (got < sizeof typeWord) throw platform::FileException(platform::FileCause::endOfFile);
        const uint16_t type = platform::getU16(typeWord);
        if (type == kEndOfFaces) break;
        faces.push_back(readFaceEntry(file, type, v));
    }
    faces.shrink_to_fit();
    mesh.faces = std::move(faces);
    mesh.vertexCount = v;
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
    return mesh;
}

}  // namespace

int Cmesh::read3df(std::string_view path) {
    auto read = [&](platform::File& file) {
        *this = read3dfBody(file);
        return true;
    };
    return readWholeFile(path, OnOpenFailure::stayQuiet, read) == TransferResult::done ? 1 : 0;
}

int Cmesh::import3df(std::string_view baseName) {
    const std::string base(baseName);
    // Read aside: a refused file leaves the current mesh as it was.
    Cmesh read;
    if (read.read3df(base + ".3df") != 1) return 0;
    if (read.readMap(base + ".map") == kMapRefused) return 0;
    read.flip3dfAxes();
    *this = std::move(read);
    return 1;
}
