// The member record of the members file.
#include <utility>

#include "character/Member.h"
#include "foundation/VectorFile.h"
#include "platform/File.h"
#include "scene/SceneModel.h"

namespace {

// write() stamps this version on each record, while read() takes this one and the older version
// below.
constexpr uint16_t kMemberVersion = 2;
// Version 1 ends after the index list.
constexpr uint16_t kMemberVersionWithoutBoundary = 1;
// Three 4-byte floats. With the 4-byte index, each member vertex takes 16 bytes in the file.
constexpr int64_t kVertexRecordSize = 12;
constexpr int64_t kIndexSize = 4;
// A 2-byte source face followed by the 2-byte source corners: 2 + 4 * 2 = 10.
constexpr int64_t kBoundaryRecordSize = 10;

// Faces whose used corners are all member vertices (or, in boundary faces, marked outside).
void readMemberFaces(platform::File& file, std::vector<Cface>& faces, int32_t count,
                     int32_t vertexCount, bool outsideAllowed) {
    // read() checks the count against the file with requireRecords() before calling, so a damaged
    // count is met before this allocation.
    faces.resize(static_cast<size_t>(count));
    for (Cface& face : faces) {
        face.read(file);
        // Only the corners in use are tested; entries past cornerCount are left as read.
        for (int k = 0; k < face.cornerCount; ++k)
            platform::requireValid(face.index[k] < vertexCount ||
                                   (outsideAllowed && face.index[k] == kOutsideCorner));
    }
}

}  // namespace

// Writes the fields in exactly the order read() takes them. The record holds no field tags or
// length, so a change of order or size here needs a new version and a matching branch there.
void Cmember::write(platform::File& file) {
    // Without its source the member keeps the copies it was read with, so they are not lost.
    if (sourceModel) build();
    file.writeU16(kMemberVersion);
    name.write(file);
    sourceName.write(file);
    writeVector3(file, pivot);
    for (const Cvector3& slot : slots) writeVector3(file, slot);
    const int32_t v = vertexCount();
    file.writeI32(v);
    file.writeI32(static_cast<int32_t>(innerFaces.size()));
    // read() expects v vertices whatever vertexCopies holds, so missing copies are written as
    // default vectors to keep the following fields in place.
    for (int32_t i = 0; i < v; ++i)
        writeVector3(file, i < static_cast<int32_t>(vertexCopies.size())
                               ? Cvector3(vertexCopies[i].x, vertexCopies[i].y, vertexCopies[i].z)
                               : Cvector3());
    for (const Cface& face : innerFaces) face.write(file);
    for (int32_t index : indices) file.writeI32(index);
    // This one count serves both boundary lists: read() takes as many boundaryRecords as
    // boundaryFaces, so the two must have the same length.
    file.writeI32(static_cast<int32_t>(boundaryFaces.size()));
    for (const Cface& face : boundaryFaces) face.write(file);
    for (const CboundaryRecord& record : boundaryRecords) {
        file.writeU16(record.sourceFace);
        for (uint16_t corner : record.sourceCorners) file.writeU16(corner);
    }
    writeVector3(file, point2);
    writeVector3(file, point3);
}

// Fills a local record and moves it into this member only at the end, so a record refused half way
// leaves the member untouched. False is no read error: the record was taken, but no source model
// of its name was found.
bool Cmember::read(platform::File& file, const CobjectLookup& objects) {
    Cmember read;
    const uint16_t version = file.readU16();
    // Record versions carry no length, so an unknown one leaves nothing to go on from.
    platform::requireValid(version == kMemberVersion || version == kMemberVersionWithoutBoundary);
    read.name.read(file);
    read.sourceName.read(file);
    read.pivot = readVector3(file);
    for (Cvector3& slot : read.slots) slot = readVector3(file);

    const int32_t v = file.readI32();
    const int32_t f = file.readI32();
    platform::requireValid(v >= 0 && v <= kMaxMemberVertices && f >= 0);
    // Checked before anything is allocated. The 64-bit constants widen the products: 100 vertices
    // and 10 faces need 1600 + 10 * kFaceRecordSize bytes.
    file.requireRecords(v * (kVertexRecordSize + kIndexSize) + int64_t(f) * kFaceRecordSize, 1);
    read.vertexCopies.resize(static_cast<size_t>(v));
    for (Cvertex& copy : read.vertexCopies) {
        copy.x = file.readF32();
        copy.y = file.readF32();
        copy.z = file.readF32();
    }
    readMemberFaces(file, read.innerFaces, f, v, false);
    read.indices.resize(static_cast<size_t>(v));
    for (int32_t& index : read.indices) {
        index = file.readI32();
        // The source model is looked up only further down and may be missing, so there is no upper
        // bound to test against here.
        platform::requireValid(index >= 0);
    }

    if (version == kMemberVersion) {
        const int32_t b = file.readI32();
        file.requireRecords(b, kFaceRecordSize + kBoundaryRecordSize);
        readMemberFaces(file, read.boundaryFaces, b, v, true);
        read.boundaryRecords.resize(static_cast<size_t>(b));
        for (CboundaryRecord& record : read.boundaryRecords) {
            record.sourceFace = file.readU16();
            for (uint16_t& corner : record.sourceCorners) corner = file.readU16();
        }
        read.point2 = readVector3(file);
        read.point3 = readVector3(file);
    } else {
        // A version 1 record has no second point and takes the first slot's: with slots[0] at (1,
        // 2, 3), point2 becomes (1, 2, 3). point3 keeps its default.
        read.point2 = read.slots[0];
    }

    // The link is by name, so the objects must be loaded before the members. The type test is what
    // makes the downcast valid; an object of another type counts as no source.
    CsceneObject* source = objects.findObject(read.sourceName.view());
    if (source && source->type == CsceneObject::MODEL)
        read.sourceModel = static_cast<CsceneModel*>(source);
    *this = std::move(read);
    return sourceModel != nullptr;
}
