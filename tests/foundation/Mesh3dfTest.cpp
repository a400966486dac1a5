#include <gtest/gtest.h>

#include <array>
#include <string>

#include "foundation/Mesh.h"
#include "platform/HeadlessUi.h"
#include "tests/foundation/RefusalChecks.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

constexpr uint16_t kTriangle = 3, kQuad = 4;

// Four vertices, each stored z, y, x; a triangle, a quad and a quad without its fourth corner.
ByteWriter threeDf(bool endMarker = true) {
    ByteWriter w;
    w.u16(0xBEEF).i16(4);
    const float xyz[4][3] = {{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}, {10, 11, -12}};
    for (const auto& p : xyz) w.f32(p[2]).f32(p[1]).f32(p[0]);
    w.u16(kTriangle).u16(0x1234).u16(0).u16(1).u16(2);
    w.u16(kQuad).u16(0).u16(0).u16(1).u16(2).u16(3);
    w.u16(99).u16(0).u16(3).u16(2).u16(1).u16(kNoCorner);
    if (endMarker) w.u16(0);
    return w;
}

// One 128-byte face record: type, u and v of the four corners, texture, flags, 5-6-5 colour.
ByteWriter& mapRecord(ByteWriter& w, uint16_t type, std::array<int32_t, 8> uv, uint16_t texture,
                      uint8_t flags, uint16_t colour) {
    w.u16(type).zeros(32);
    for (int32_t value : uv) w.i32(value);
    w.zeros(6).u16(texture).u8(flags).zeros(3).u16(colour);
    return w.zeros(128 - 80);
}

ByteWriter mapHeader(uint16_t firstWord = 0x8001) {
    ByteWriter w;
    w.u16(firstWord).zeros(510);
    return w;
}

// Records for the three faces of threeDf().
Bytes mapFile() {
    ByteWriter w = mapHeader();
    mapRecord(w, kTriangle, {10, 20, 30, 99, 40, 50, 60, 99}, 9, 0x0B, 0xFFFF);
    mapRecord(w, kQuad, {1, 2, 3, 4, 5, 6, 7, 8}, 300, 0, 0xF800);
    mapRecord(w, 1, {0, 0, 0, 0, 0, 0, 0, 0}, 55, 0x2, 0x07C0);
    return w.bytes;
}

Cmesh someMesh() {
    Cmesh mesh;
    mesh.allocate(2, 1);
    mesh.vertexCount = 2;
    mesh.vertices[1].x = 42;
    mesh.faces[0] = Cface::makeSegment(0, makeColour(1, 2, 3), 0, 1);
    mesh.faceCount = 1;
    return mesh;
}

void expectUnchanged(const Cmesh& mesh) {
    EXPECT_EQ(mesh.vertexCount, 2);
    EXPECT_EQ(mesh.faceCount, 1);
    EXPECT_EQ(mesh.vertices[1].x, 42);
    EXPECT_EQ(mesh.faces[0].colour, makeColour(1, 2, 3));
}

void expectIndices(const Cface& face, std::array<uint16_t, 4> index, int corners) {
    EXPECT_EQ(face.cornerCount, corners);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face.index[k], index[k]) << "corner " << k;
}

}  // namespace

TEST(ThreeDfFormat, GeometryReadsAsStored) {
    TempFolder folder;
    writeFile("m.3df", threeDf().bytes);
    Cmesh mesh = someMesh();
    ASSERT_EQ(mesh.read3df("m.3df"), 1);
    ASSERT_EQ(mesh.vertexCount, 4);
    ASSERT_EQ(mesh.faceCount, 3);
    EXPECT_EQ(mesh.vertexCapacity(), 4);
    EXPECT_EQ(mesh.faceCapacity(), 3);
    EXPECT_EQ(mesh.vertices[1].x, -4);
    EXPECT_EQ(mesh.vertices[1].y, 5);
    EXPECT_EQ(mesh.vertices[1].z, 6);
    EXPECT_EQ(mesh.vertices[1].colour.word(), 0x80808080u);
    expectIndices(mesh.faces[0], {0, 1, 2, kNoCorner}, 3);
    expectIndices(mesh.faces[1], {0, 1, 2, 3}, 4);
    // Any type but 3 is a quad; a missing fourth corner leaves three.
    expectIndices(mesh.faces[2], {3, 2, 1, kNoCorner}, 3);
    EXPECT_EQ(mesh.faces[0].colour, makeColour(255, 255, 255));
    EXPECT_EQ(mesh.faces[0].attributes, 0u);

    // The list may also end at the end of the file.
    writeFile("open.3df", threeDf(false).bytes);
    Cmesh open;
    ASSERT_EQ(open.read3df("open.3df"), 1);
    EXPECT_EQ(open.faceCount, 3);
}

TEST(ThreeDfFormat, ImportAppliesTheMapAndMirrors) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    writeFile("m.3df", threeDf().bytes);
    writeFile("m.map", mapFile());
    Cmesh mesh;
    ASSERT_EQ(mesh.import3df("m"), 1);
    ASSERT_EQ(mesh.faceCount, 3);
    // x mirrored (through a rotation by pi, so y and z carry float noise).
    EXPECT_NEAR(mesh.vertices[1].x, 4, 1e-5);
    EXPECT_NEAR(mesh.vertices[1].y, 5, 1e-5);
    EXPECT_NEAR(mesh.vertices[1].z, 6, 1e-5);

    // The map reverses each face and the mirror reverses it back.
    const Cface& triangle = mesh.faces[0];
    expectIndices(triangle, {0, 1, 2, kNoCorner}, 3);
    EXPECT_EQ(triangle.attributes,
              kFaceTextured | kFaceTransparent | kFaceReflection | kFaceTranslucent);
    EXPECT_EQ(triangle.texture, 9);
    EXPECT_EQ(triangle.uv[0][0], 10);
    EXPECT_EQ(triangle.uv[0][1], 40);
    EXPECT_EQ(triangle.uv[2][0], 30);
    EXPECT_EQ(triangle.uv[2][1], 60);
    EXPECT_EQ(triangle.colour, makeColour(248, 248, 248));

    const Cface& quad = mesh.faces[1];
    expectIndices(quad, {0, 1, 2, 3}, 4);
    EXPECT_EQ(quad.attributes, kFaceTextured | kFaceGouraud);
    EXPECT_EQ(quad.texture, 300);
    EXPECT_EQ(quad.uv[3][0], 4);
    EXPECT_EQ(quad.uv[3][1], 8);
    EXPECT_EQ(quad.colour, makeColour(248, 0, 0));

    // Type 1 keeps corners, coordinates and texture; flags and colour still apply.
    const Cface& kept = mesh.faces[2];
    expectIndices(kept, {3, 2, 1, kNoCorner}, 3);
    EXPECT_EQ(kept.attributes, kFaceReflection);
    EXPECT_EQ(kept.texture, 0);
    EXPECT_EQ(kept.colour, makeColour(0, 248, 0));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(ThreeDfFormat, MapAloneReversesWithoutMirroring) {
    TempFolder folder;
    writeFile("m.3df", threeDf().bytes);
    ByteWriter w = mapHeader();
    mapRecord(w, kTriangle, {10, 20, 30, 0, 40, 50, 60, 0}, 9, 0, 0);
    mapRecord(w, 7, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0x1, 0x001F);  // other types: no change
    mapRecord(w, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0);
    writeFile("m.map", w.bytes);
    Cmesh mesh;
    ASSERT_EQ(mesh.read3df("m.3df"), 1);
    ASSERT_EQ(mesh.importMap("m"), 1);
    EXPECT_EQ(mesh.vertices[1].x, -4);
    expectIndices(mesh.faces[0], {2, 1, 0, kNoCorner}, 3);
    EXPECT_EQ(mesh.faces[0].uv[0][0], 30);
    EXPECT_EQ(mesh.faces[0].uv[2][1], 40);
    expectIndices(mesh.faces[1], {0, 1, 2, 3}, 4);
    EXPECT_EQ(mesh.faces[1].attributes, kFaceTransparent);
    EXPECT_EQ(mesh.faces[1].colour, makeColour(0, 0, 248));
    expectIndices(mesh.faces[2], {1, 2, 3, kNoCorner}, 3);
}

TEST(ThreeDfFormat, MissingFiles) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    // No .3df: the import fails and the current mesh stays.
    Cmesh mesh = someMesh();
    EXPECT_EQ(mesh.import3df("none"), 0);
    expectUnchanged(mesh);
    EXPECT_EQ(mesh.importMap("none"), 0);
    expectUnchanged(mesh);
    EXPECT_TRUE(ui.boxes.empty());

    // No .map: the geometry comes in white and mirrored.
    writeFile("bare.3df", threeDf().bytes);
    ASSERT_EQ(mesh.import3df("bare"), 1);
    EXPECT_EQ(mesh.faceCount, 3);
    EXPECT_NEAR(mesh.vertices[0].x, -1, 1e-5);
    expectIndices(mesh.faces[0], {2, 1, 0, kNoCorner}, 3);
    EXPECT_EQ(mesh.faces[0].colour, makeColour(255, 255, 255));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(runRoundtrip("3df", "none", "out.o3d"), 1);
    EXPECT_FALSE(fileExists("out.o3d"));
}

TEST(ThreeDfFormat, RoundtripToolWritesTheObjectFile) {
    TempFolder folder;
    writeFile("m.3df", threeDf().bytes);
    writeFile("m.map", mapFile());
    ASSERT_EQ(runRoundtrip("3df", "m", "out.o3d"), 0);
    Cmesh expected;
    ASSERT_EQ(expected.import3df("m"), 1);
    ASSERT_EQ(expected.saveO3d("expected"), 1);
    EXPECT_EQ(readFile("out.o3d"), readFile("expected.o3d"));
    EXPECT_EQ(readFile("out.o3d").size(), 16u + 4 * 12 + 3 * 50);
}

TEST(ThreeDfFormat, HostileFilesAreRefusedAndChangeNothing) {
    const Bytes good = threeDf().bytes;
    const size_t faces = 4 + 4 * 12;
    Bytes badIndex = good;
    badIndex[faces + 8] = 4;  // third corner of the triangle: index 4 of 4 vertices
    Bytes badFourth = good;
    badFourth[faces + 10 + 10] = 9;  // fourth corner of the quad
    const Bytes map = mapFile();
    ByteWriter tooOld = mapHeader(0x7FFF);
    const std::string tooOldText = "File hostile.map is too old.";
    struct Case {
        const char* name;
        Bytes threeDf;
        Bytes map;
        std::string message;
    } cases[] = {
        {"empty .3df", {}, {}, readingMessage("hostile.3df", 14)},
        {"negative vertex count",
         ByteWriter().u16(0).i16(-1).bytes,
         {},
         readingMessage("hostile.3df", 6)},
        {"vertex count beyond the data",
         ByteWriter().u16(0).i16(3).f32(1).bytes,
         {},
         readingMessage("hostile.3df", 14)},
        {"face entry cut short",
         Bytes(good.begin(), good.begin() + faces + 7),
         {},
         readingMessage("hostile.3df", 14)},
        {"half a type word",
         Bytes(good.begin(), good.begin() + faces + 10 + 1),
         {},
         readingMessage("hostile.3df", 14)},
        {"index at the vertex count", badIndex, {}, readingMessage("hostile.3df", 6)},
        {"fourth index out of range", badFourth, {}, readingMessage("hostile.3df", 6)},
        {".map header cut short", good, Bytes(100, 0xFF), readingMessage("hostile.map", 14)},
        {".map with fewer records than faces", good, Bytes(map.begin(), map.end() - 128),
         readingMessage("hostile.map", 14)},
        {".map too old", good, tooOld.bytes, tooOldText},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        platform::ScopedHeadlessUi ui;
        writeFile("hostile.3df", c.threeDf);
        if (!c.map.empty()) writeFile("hostile.map", c.map);
        Cmesh mesh = someMesh();
        EXPECT_EQ(mesh.import3df("hostile"), 0) << c.name;
        expectUnchanged(mesh);
        expectRefusal(ui, c.message, "3df", "hostile", "out.o3d", c.name);
    }
}

TEST(ThreeDfFormat, RefusedMapLeavesTheFacesAlone) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    writeFile("old.map", mapHeader(0x0001).bytes);
    writeFile("short.map", mapHeader().bytes);  // no record for the one face
    Cmesh mesh = someMesh();
    EXPECT_EQ(mesh.importMap("old"), 0);
    EXPECT_EQ(mesh.importMap("short"), 0);
    expectUnchanged(mesh);
    expectIndices(mesh.faces[0], {0, 1, kNoCorner, kNoCorner}, 2);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "File old.map is too old.");
    EXPECT_EQ(ui.boxes[1].text, "Error while reading short.map, error = 14\n");
}
