/*
 * Saves a small hand-built character in both skeleton file versions and compares the files byte by
 * byte with expected bytes assembled in the tests. The fixture's SetUp fills parts, vertices and
 * faces directly, and its static helpers append the records that both versions share, so a test
 * spells out mainly what differs. The flag, part number and texel conversions are also checked on
 * their own. The last tests make saves fail and look at the return value, the message box and what
 * is left on disk.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "character/SkelExport.h"
#include "foundation/Random.h"
#include "tests/character/SkelFixtures.h"

using namespace skel_fixtures;
using testing_support::fileExists;
using testing_support::FileSizeLimit;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Equal bytes, or the offset where they first differ.
void expectSameBytes(const testing_support::Bytes& actual, const testing_support::Bytes& expected) {
    // The four-iterator form stops at the end of the shorter range, so a file that is too short or
    // too long is reported at that length instead of being read past its end.
    const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    EXPECT_TRUE(at.first == actual.end() && at.second == expected.end())
        << "first difference at byte " << (at.first - actual.begin()) << " of " << actual.size()
        << " (expected " << expected.size() << ")";
}

// A character set up field by field: a root triangle, a child quad under it, a part that no
// node links, and one stitched face between the first two.
class SkelExport : public SkelTest {
protected:
    void SetUp() override {
        SkelTest::SetUp();
        // The parts get their final count before any pointer is taken: parent and firstChild point
        // into this vector, and a reallocation would leave them dangling.
        character.parts.resize(3);
        const char* names[] = {"root", "12hand", "loose"};
        for (int i = 0; i < 3; ++i) {
            CskelPart& part = character.parts[size_t(i)];
            part.name.set(names[i]);
            part.partIndex = i;
        }
        CskelPart& root = character.parts[0];
        CskelPart& hand = character.parts[1];
        hand.parent = &root;
        root.firstChild = &hand;
        root.offset = Cvector3(1, 2, 3);
        hand.offset = Cvector3(10, 20, 30);
        root.vertexCount = 3;
        hand.firstVertex = 3;
        hand.vertexCount = 4;
        character.parts[2].firstVertex = 7;
        for (int i = 0; i < 7; ++i) {
            Cvertex v;
            v.x = float(i);
            v.y = 0.5f;
            v.z = -float(i);
            character.vertexArray.push_back(v);
        }
        Cface triangle = Cface::makeTriangle(0x2081, Ccolour{0x10, 0x20, 0x30, 0x40}, 0, 1, 2);
        const float uv[4][2] = {{3.7f, -3.7f}, {1.5f, 2.5f}, {0, 0}, {9.9f, 10.1f}};
        std::memcpy(triangle.uv, uv, sizeof uv);
        root.faces = {triangle};
        hand.faces = {Cface::makeQuad(0x0040, Ccolour{1, 2, 3, 4}, 3, 4, 5, 6)};
        character.stitchedFaces = {Cface::makeTriangle(0x0400, Ccolour{}, 2, 3, 4)};
        character.partCount = 3;
        character.vertexCount = 7;
    }

    // Everything up to the first part record.
    static ByteWriter header(uint16_t magic) {
        ByteWriter w;
        w.u16(magic).u16(3);
        w.u16(0xFFFF).u16(0).u16(0xFFFF);  // parents
        // A name's leading digits give the number, so "12hand" is 12; "root" and "loose" have none
        // and fall back to their part indices, 0 and 2.
        w.u16(0).u16(12).u16(2);           // part numbers
        w.u16(7);
        for (int i = 0; i < 7; ++i) {
            // A vertex is moved by its own part's offset alone, without the parent's: vertex 3,
            // (3, 0.5, -3) in the hand, is written as (13, 20.5, 27).
            const Cvector3 offset = i < 3 ? Cvector3(1, 2, 3) : Cvector3(10, 20, 30);
            vector3(w, float(i) + offset.x, 0.5f + offset.y, -float(i) + offset.z);
        }
        return w;
    }
    static void partHead(ByteWriter& w, Cvector3 offset, uint16_t first, uint16_t count,
                         uint16_t faces) {
        vector3(w, offset.x, offset.y, offset.z).u16(first).u16(count).u16(faces);
    }
    // The five corner slots of the triangle (with its texture pairs) and of the quad (none).
    static void triangleCorners(ByteWriter& w) {
        w.u16(0).i16(3).i16(-3).u16(1).i16(1).i16(2).u16(2).i16(0).i16(0);
        // The slot after the last corner repeats the first one. A triangle does this in slot four,
        // which still takes the fourth texture pair, and leaves 0xFFFF in slot five; a quad does
        // it in slot five.
        w.u16(0).i16(9).i16(10).u16(0xFFFF).i16(0).i16(0);
    }
    // Five corner slots of a face with the default texture pairs (0, 0), (1, 0), (0, 1), (0, 1).
    static void corners(ByteWriter& w, std::initializer_list<uint16_t> indices) {
        const int16_t uv[5][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {0, 0}};
        int k = 0;
        for (uint16_t i : indices) {
            w.u16(i).i16(uv[k][0]).i16(uv[k][1]);
            ++k;
        }
    }
};

TEST_F(SkelExport, Version2WritesAttributesColoursAndStitchedFaces) {
    ASSERT_TRUE(character.saveSkelV2("out.skl"));
    ByteWriter w = header(0xFFFE);
    partHead(w, {1, 2, 3}, 0, 3, 1);
    // Corner count, 32-bit flags, then the colour with red in the low byte and green in the high
    // one: 0x10 and 0x20 give 0x2010.
    w.u16(3).u32(0x0481).u16(0x2010);
    triangleCorners(w);
    partHead(w, {10, 20, 30}, 3, 4, 1);
    w.u16(4).u32(0).u16(0x0201);
    corners(w, {3, 4, 5, 6, 3});
    partHead(w, {0, 0, 0}, 7, 0, 0);
    w.u16(1).u16(3).u32(0).u16(0);  // Emitter is not carried
    corners(w, {2, 3, 4, 2, 0xFFFF});
    w.u16(0).u16(0).u16(0);
    expectSameBytes(readFile("out.skl"), w.bytes);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SkelExport, Version1DrawsALightColourPerFaceAndNoStitchedFaces) {
    // The colours come from the shared generator, so it must start from a known state for the
    // bytes to be predictable.
    randomReset();
    ASSERT_TRUE(character.saveSkelV1("out.skl"));
    const uint32_t after = randomState();
    // The second face's colour follows from the generator where the first left it.
    randomReset();
    for (int i = 0; i < 3; ++i) randomNext();
    uint16_t second = 0;
    // Each channel is 16 to 31, the upper half of five bits. The first face's 0xCCDE is 25 << 11,
    // 19 << 6 and 30 added up: 51200 + 1216 + 30 = 52446.
    for (int shift : {11, 6, 0}) second = uint16_t(second | (16 + randomNext() % 16) << shift);
    EXPECT_EQ(randomState(), after) << "three numbers per face, two faces";

    ByteWriter w = header(0xFFFF);
    partHead(w, {1, 2, 3}, 0, 3, 1);
    w.u16(3).u16(0).u16(0xCCDE);
    triangleCorners(w);
    partHead(w, {10, 20, 30}, 3, 4, 1);
    w.u16(4).u16(0).u16(second);
    corners(w, {3, 4, 5, 6, 3});
    partHead(w, {0, 0, 0}, 7, 0, 0);
    // The stitched face count stays zero although the character holds one such face.
    w.u16(0);
    w.u16(0).u16(0).u16(0);
    expectSameBytes(readFile("out.skl"), w.bytes);
}

TEST_F(SkelExport, AnEmptyCharacterWritesTheHeaderAndTheEndMarker) {
    CskelInstance empty;
    ASSERT_TRUE(empty.saveSkelV2("empty.skl"));
    // Six 16-bit zeros follow the magic: the part, vertex and stitched face counts, then the three
    // of the end marker.
    EXPECT_EQ(readFile("empty.skl"), (ByteWriter().u16(0xFFFE).zeros(12).bytes));
    ASSERT_TRUE(empty.saveSkelV1("empty.skl"));
    EXPECT_EQ(readFile("empty.skl"), (ByteWriter().u16(0xFFFF).zeros(12).bytes));
}

TEST(SkelExportFields, FlagsPartNumbersAndTexels) {
    const struct {
        // Bit 0x2000 comes out as 0x0400, while an incoming 0x0400 is dropped, so the flags cannot
        // be copied through a plain mask.
        uint32_t attributes, written;
    } flags[] = {{0x2081, 0x0481}, {0x0040, 0}, {0xFFFFFFFF, 0x05BF}, {0x0400, 0}};
    for (const auto& c : flags) EXPECT_EQ(repackFaceFlags(c.attributes), c.written) << c.attributes;

    const struct {
        const char* name;
        uint32_t number;
    } numbers[] = {{"12arm", 12},
                   {"arm", 5},
                   {"007", 7},
                   {"", 5},
                   {"-3arm", 5},
                   // 12345678901234567890 modulo 2^32
                   {"12345678901234567890", 3944680146u}};
    for (const auto& c : numbers) EXPECT_EQ(skelPartNumber(c.name, 5), c.number) << c.name;

    // The value is cut toward zero to a 32-bit integer, saturating at its limits, and the low 16
    // bits are kept: -1e20 becomes 0x80000000 and so 0.
    const struct {
        float value;
        int16_t written;
    } texels[] = {{3.7f, 3},
                  {-3.7f, -3},
                  {1e9f, int16_t(0xCA00)},  // 1,000,000,000 = 0x3B9ACA00
                  {-1e9f, int16_t(0x3600)},
                  {std::numeric_limits<float>::quiet_NaN(), 0},
                  {1e20f, int16_t(0xFFFF)},  // saturated to 0x7FFFFFFF
                  {-1e20f, 0}};
    for (const auto& c : texels) EXPECT_EQ(skelTexel(c.value), c.written) << c.value;
}

TEST_F(SkelExport, CountsBeyondSixteenBitsAreRefusedAndNothingIsWritten) {
    const auto grown = [](CskelInstance& c, int which) {
        // Only the array grows and vertexCount stays 7, so the refusal has to come from the
        // array's size. 65536 is one more than a 16-bit count can hold.
        if (which == 0) c.vertexArray.resize(65536);
        if (which == 1) c.parts[1].faces.resize(65536, c.parts[1].faces[0]);
        if (which == 2) c.stitchedFaces.resize(65536, c.stitchedFaces[0]);
    };
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        SetUp();
        grown(character, which);
        ui.boxes.clear();
        EXPECT_FALSE(character.saveSkelV2("big.skl"));
        EXPECT_FALSE(character.saveSkelV1("big.skl"));
        EXPECT_FALSE(fileExists("big.skl"));
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[0].text.rfind("Export impossible : ", 0), 0u) << ui.boxes[0].text;
        // SetUp appends its seven vertices, so the array must be emptied before the next call.
        character.parts.clear();
        character.vertexArray.clear();
    }
    // 65,535 vertices still fit.
    SetUp();
    character.vertexArray.resize(65535);
    EXPECT_TRUE(character.saveSkelV2("big.skl"));
}

TEST_F(SkelExport, AFailedWriteLeavesThePreviousFileAndSaysSo) {
    const testing_support::Bytes previous = {1, 2, 3};
    writeFile("old.skl", previous);
    // At 12 bytes a vertex this makes about 12,000 bytes, well over the 4096 allowed below, so the
    // write fails after the file was opened.
    character.vertexArray.resize(1000);
    {
        FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(character.saveSkelV2("old.skl"));
    }
    EXPECT_EQ(readFile("old.skl"), previous);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("Error while saving old.skl, error = ", 0), 0u)
        << ui.boxes[0].text;
    // A folder that does not exist: the file cannot be created.
    EXPECT_FALSE(character.saveSkelV2("missing/x.skl"));
    // The boxes were not cleared, so the second failure adds to the first and its message is at
    // index 1.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text.rfind("Can't open file missing/x.skl, error = ", 0), 0u)
        << ui.boxes[1].text;
}

}  // namespace
