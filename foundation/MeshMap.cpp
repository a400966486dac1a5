// The .map face file that goes with a .3df mesh: texture mapping, colours and flags per face.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FileTransfer.h"
#include "foundation/Mesh.h"
#include "platform/LittleEndian.h"
#include "platform/Ui.h"

namespace {

// Only the first 16-bit word of the header is looked at; the rest is read to reach the first
// record.
constexpr int kHeaderSize = 512;
constexpr int kRecordSize = 128;
// Older files lack this bit in their first header word.
constexpr uint16_t kCurrentVersionBit = 0x8000;

enum : uint16_t { kTexturedTriangle = 3, kTexturedQuad = 4 };
enum : uint8_t { kMapTransparent = 0x1, kMapReflection = 0x2, kMapTranslucent = 0x8 };

// Rebuilds or turns the face according to the record's type word, then sets flags and colour.
// Those come last so that the rebuild cannot overwrite them.
void applyRecord(Cface& face, const uint8_t* record) {
    using platform::getI32;
    using platform::getU16;
    float uv[4][2];
    for (int k = 0; k < 4; ++k) {
        // Four U values start at byte 34 and four V values at byte 50, so corner 2 has its U at 42
        // and its V at 58.
        uv[k][0] = static_cast<float>(getI32(record + 34 + 4 * k));
        uv[k][1] = static_cast<float>(getI32(record + 50 + 4 * k));
    }
    const uint16_t texture = getU16(record + 72);
    // The face is made over again over its own corners.
    const uint16_t index[4] = {face.index[0], face.index[1], face.index[2], face.index[3]};
    switch (getU16(record)) {
        case kTexturedTriangle:
            face.makeTexTriangleGrey(kFaceTextured, index[0], index[1], index[2], uv, texture);
            face.reverse();
            break;
        case kTexturedQuad:
            face.makeTexQuad(kFaceTextured | kFaceGouraud, index[0], index[1], index[2], index[3],
                             uv, texture);
            face.reverse();
            break;
        // These types keep the face as the mesh built it and only turn its corners round.
        case 0:
        case 1:
        case 2:
            face.reverse();
            break;
        // Any other type leaves the corners alone, but the flags and colour below still apply.
        default:
            break;
    }
    const uint8_t flags = record[74];
    // Bits are only added: a clear flag does not remove an attribute the face already has.
    if (flags & kMapTransparent) face.attributes |= kFaceTransparent;
    if (flags & kMapReflection) face.attributes |= kFaceReflection;
    if (flags & kMapTranslucent) face.attributes |= kFaceTranslucent;
    face.colour = colourFrom565(getU16(record + 78));
}

}  // namespace

// Records carry no face number: record n belongs to face n, so the matching mesh must already be
// loaded with its faces in file order.
int Cmesh::readMap(std::string_view path) {
    auto read = [&](platform::File& file) {
        uint8_t header[kHeaderSize];
        file.read(header, sizeof header);
        if (!(platform::getU16(header) & kCurrentVersionBit)) {
            platform::showMessage("File " + std::string(path) + " is too old.");
            return false;
        }
        // Ten faces need 1280 bytes after the header; a shorter file is refused before any record
        // is applied.
        file.requireRecords(faceCount, kRecordSize);
        // Applied to a copy: a file that fails part-way changes nothing.
        std::vector<Cface> applied(faces.begin(), faces.begin() + faceCount);
        uint8_t record[kRecordSize];
        for (Cface& face : applied) {
            file.read(record, sizeof record);
            applyRecord(face, record);
        }
        std::copy(applied.begin(), applied.end(), faces.begin());
        return true;
    };
    // A missing file has its own result, so that callers can tell it from a refused one.
    switch (readWholeFile(path, OnOpenFailure::stayQuiet, read)) {
        case TransferResult::done:
            return kMapRead;
        case TransferResult::notOpened:
            return kMapMissing;
        default:
            return kMapRefused;
    }
}

// Missing and refused both become 0 here; readMap keeps them apart.
int Cmesh::importMap(std::string_view baseName) {
    return readMap(std::string(baseName) + ".map") == kMapRead ? 1 : 0;
}
