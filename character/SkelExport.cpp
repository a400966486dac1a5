// The skeleton exports .skl 1.0 and 2.0: the posed character as the game reads it.
#include "character/SkelExport.h"

#include <string>
#include <vector>

#include "character/SkelInstance.h"
#include "engine/FloatToInt.h"
#include "foundation/FileTransfer.h"
#include "foundation/Random.h"
#include "platform/Ui.h"

namespace {

// Serialises the character's parts, vertices and faces into one binary file. Both versions go
// through saveSkel, which first refuses counts too large for a 16-bit field, then emits the blocks
// in a fixed order: magic, part count, parents, part numbers, vertices, part records with their
// faces, stitched faces. The blocks carry no tags or offsets, so a reader depends on that order
// and on the counts ahead of the data. The version changes only the magic, the face header and
// whether stitched faces are written.
constexpr uint16_t kMagicV1 = 0xFFFF;
constexpr uint16_t kMagicV2 = 0xFFFE;
// With at most 65535 parts a zero-based index tops out at 65534, so this value cannot be mistaken
// for a real parent.
constexpr uint16_t kNoParent = 0xFFFF;
// Room for four corners plus the one that closes the outline. Unused slots are written too, so a
// face has a fixed length: 36 bytes in 1.0, 38 in 2.0.
constexpr int kCornerSlots = 5;
constexpr int64_t kMaxField = 0xFFFF;

enum class SkelVersion { v1, v2 };

// Version 1.0 faces carry no colour of their own: a light random one, red, green, blue drawn in
// that order, each 16..31.
uint16_t randomLightColour() {
    // Separate statements fix the order of the draws, which a single expression would leave
    // unspecified. Three draws of 0 give 16, 16, 16, packed as 0x8410; bit 5 stays clear.
    const int red = 16 + randomNext() % 16;
    const int green = 16 + randomNext() % 16;
    const int blue = 16 + randomNext() % 16;
    return uint16_t(red << 11 | green << 6 | blue);
}

void writeFace(platform::File& file, const Cface& face, SkelVersion version) {
    const int corners = face.corners();
    file.writeU16(uint16_t(corners));
    if (version == SkelVersion::v1) {
        file.writeU16(0);
        file.writeU16(randomLightColour());
    } else {
        file.writeU32(repackFaceFlags(face.attributes));
        file.writeU16(uint16_t(face.colour.b | face.colour.g << 8));
    }
    // A triangle 7, 8, 9 gives the vertices 7, 8, 9, 7, kNoCorner; a quad closes in the fifth
    // slot. Texture coordinates go by slot, not by vertex: a triangle's closing slot takes uv[3],
    // a quad's takes 0.
    for (int k = 0; k < kCornerSlots; ++k) {
        // The outline closes on the first corner again.
        const uint16_t vertex = k < corners    ? face.index[k]
                                : k == corners ? face.index[0]
                                               : kNoCorner;
        file.writeU16(vertex);
        file.writeI16(k < 4 ? skelTexel(face.uv[k][0]) : 0);
        file.writeI16(k < 4 ? skelTexel(face.uv[k][1]) : 0);
    }
}

// The count that does not fit the file's 16-bit fields, described for the message; empty when
// every one fits.
std::string oversizedCount(const CskelInstance& character) {
    if (int64_t(character.vertexArray.size()) > kMaxField)
        return std::to_string(character.vertexArray.size()) + " sommets";
    // The literal is split because a hex escape swallows every hex digit after it, and c and e are
    // hex digits.
    if (int64_t(character.parts.size()) > kMaxField)
        return std::to_string(character.parts.size()) +
               " pi\xe8"
               "ces";
    if (int64_t(character.stitchedFaces.size()) > kMaxField)
        return std::to_string(character.stitchedFaces.size()) + " faces de jonction";
    for (const CskelPart& part : character.parts)
        if (int64_t(part.faces.size()) > kMaxField)
            return std::to_string(part.faces.size()) + " faces dans " +
                   std::string(part.name.view());
    return {};
}

bool saveSkel(const CskelInstance& character, const std::string& path, SkelVersion version) {
    // A count that wrapped in its 16-bit field would make a file the game misreads: refused.
    const std::string oversized = oversizedCount(character);
    if (!oversized.empty()) {
        platform::showMessage("Export impossible : " + oversized + ", 65535 au plus.");
        return false;
    }
    const auto& parts = character.parts;
    return writeWholeFile(path, [&](platform::File& file) {
        file.writeU16(version == SkelVersion::v1 ? kMagicV1 : kMagicV2);
        file.writeU16(uint16_t(parts.size()));
        for (const CskelPart& part : parts)
            file.writeU16(part.parent ? uint16_t(part.parent->partIndex) : kNoParent);
        // The cast keeps the low 16 bits: a name starting with 70000 is written as 4464.
        for (const CskelPart& part : parts)
            file.writeU16(uint16_t(skelPartNumber(part.name.view(), part.partIndex)));

        // Each vertex in the source model's place: its bone-frame position plus its part's offset.
        std::vector<Cvector3> offsetOf(character.vertexArray.size());
        for (const CskelPart& part : parts)
            for (int32_t v = 0; v < part.vertexCount; ++v) {
                const size_t at = size_t(part.firstVertex) + size_t(v);
                if (at < offsetOf.size()) offsetOf[at] = part.offset;
            }
        file.writeU16(uint16_t(character.vertexArray.size()));
        // Only the offset is added; rotations, world matrices and the root position are not read
        // here.
        for (size_t i = 0; i < character.vertexArray.size(); ++i) {
            const Cvertex& v = character.vertexArray[i];
            file.writeF32(v.x + offsetOf[i].x);
            file.writeF32(v.y + offsetOf[i].y);
            file.writeF32(v.z + offsetOf[i].z);
        }

        for (const CskelPart& part : parts) {
            file.writeF32(part.offset.x);
            file.writeF32(part.offset.y);
            file.writeF32(part.offset.z);
            file.writeU16(uint16_t(part.firstVertex));
            file.writeU16(uint16_t(part.vertexCount));
            file.writeU16(uint16_t(part.faces.size()));
            for (const Cface& face : part.faces) writeFace(file, face, version);
        }
        // Version 1.0 still writes the count, as 0, so that the fields after it keep their place.
        if (version == SkelVersion::v1) {
            file.writeU16(0);
        } else {
            file.writeU16(uint16_t(character.stitchedFaces.size()));
            for (const Cface& face : character.stitchedFaces) writeFace(file, face, version);
        }
        for (int i = 0; i < 3; ++i) file.writeU16(0);
    });
}

}  // namespace

// For example 0x21C5 becomes 0x585: 0x05 and 0x180 stay, bit 6 is dropped and bit 13 turns into
// 0x400.
uint32_t repackFaceFlags(uint32_t a) {
    return (a & 0x3F) | (a & 0x180) | (((a >> 13) & 1) << 10);
}

// Digits are counted apart from the value, so the name "0" gives 0 and not the index; "12b3" gives
// 12.
uint32_t skelPartNumber(std::string_view name, int32_t index) {
    uint32_t number = 0;
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        number = number * 10u + uint32_t(name[digits++] - '0');
    return digits > 0 ? number : uint32_t(index);
}

// The casts through unsigned types make the narrowing wrap: 70000 gives 4464, 40000 gives -25536
// and -1.5 gives -1.
int16_t skelTexel(float value) {
    return int16_t(uint16_t(uint32_t(truncToInt(value))));
}

bool CskelInstance::saveSkelV1(const std::string& path) const {
    return saveSkel(*this, path, SkelVersion::v1);
}

bool CskelInstance::saveSkelV2(const std::string& path) const {
    return saveSkel(*this, path, SkelVersion::v2);
}
