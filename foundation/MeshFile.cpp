// The mesh body and the object file .o3d.
#include <string>
#include <utility>

#include "foundation/FileMessages.h"
#include "foundation/Mesh.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"

namespace {

constexpr int kVertexRecordSize = 12;
// Longest object file name, extension included.
constexpr size_t kMaxFileName = 255;

}  // namespace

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

void Cmesh::readBody(platform::File& file) {
    clear();
    Cmesh read;
    const int32_t v = file.readI32();
    const int32_t f = file.readI32();
    file.readI32();  // stored capacities are not kept
    file.readI32();
    platform::requireValid(v >= 0 && f >= 0);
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
        for (int k = 0; k < face.cornerCount; ++k) platform::requireValid(face.index[k] < v);
    }
    read.vertexCount = v;
    read.faceCount = f;
    *this = std::move(read);
}

int Cmesh::saveO3d(std::string_view baseName) const {
    std::string name = std::string(baseName) + ".o3d";
    platform::File file;
    platform::FileException error;
    if (name.size() > kMaxFileName) error = platform::FileException(platform::FileCause::badPath);
    if (name.size() > kMaxFileName || !file.open(name, platform::File::Mode::createWrite, &error)) {
        reportOpenFailure(name, error.cause);
        return 0;
    }
    try {
        writeBody(file);
        file.close();
    } catch (const platform::FileException& e) {
        file.abort();
        reportSaveFailure(name, e.cause);
        return 0;
    }
    return 1;
}

int Cmesh::loadO3d(std::string_view path) {
    platform::File file;
    platform::FileException error;
    if (!file.open(path, platform::File::Mode::read, &error)) {
        reportOpenFailure(path, error.cause);
        return 0;
    }
    try {
        readBody(file);
        file.close();
    } catch (const platform::FileException& e) {
        file.abort();
        reportReadFailure(path, e.cause);
        return 0;
    }
    return 1;
}
