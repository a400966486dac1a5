/*
 * Checks Cmesh's .asc text format in both directions: exact bytes for export, exact positions and
 * indices for import, and the message boxes and return values for what is refused. Most tests take
 * a temporary folder and a headless UI first, write or export a text there, then read it back and
 * look at the mesh, the text or the recorded boxes. Two conversions run through the expectations:
 * Y and Z change places between mesh and text, and a face's corners are written in reverse. The
 * importer also centres the mesh, so imported positions are never the plain numbers of the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Mesh.h"
#include "foundation/Random.h"
#include "platform/HeadlessUi.h"
#include "tests/foundation/RefusalChecks.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// A textured triangle over vertices 0, 1, 2 and a textured quad over 0, 1, 2, 3.
Cmesh triangleAndQuad() {
    // allocate only reserves room; the counts start at zero and rise as each vertex and face is
    // stored.
    Cmesh mesh;
    mesh.allocate(4, 2);
    // 123456.789f has no exact float, so the text shows its nearest value to six decimals,
    // 123456.789062.
    const float positions[4][3] = {
        {1, 2, 3}, {-1.5f, 0, 0.25f}, {0, 0, 0}, {123456.789f, 20.5f, -30}};
    for (const auto& p : positions) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = p[0], v.y = p[1], v.z = p[2];
    }
    // Texture coordinates are on a scale of 255 in the mesh and of 1 in the text: 127.5 is written
    // as 0.5, 51 as 0.2. The quad goes outside 0 to 255 on purpose: -255 must come out as -1 and
    // 510 as 2, neither clamped nor wrapped.
    const float triangleUv[3][2] = {{0, 0}, {255, 0}, {127.5f, 51}};
    const float quadUv[4][2] = {{0, 255}, {25.5f, 0}, {255, 255}, {-255, 510}};
    // The last argument, 12 here and 7 for the quad, comes out as the material names K0012 and
    // K0007.
    mesh.faces[mesh.faceCount++] =
        Cface::makeTexTriangle(kFaceTextured, makeColour(1, 2, 3), 0, 1, 2, triangleUv, 12);
    mesh.faces[mesh.faceCount++] = Cface().makeTexQuad(kFaceTextured, 0, 1, 2, 3, quadUv, 7);
    return mesh;
}

// Worked out by hand from the layout: Y and Z swapped, u and v over 255, the quad as two
// triangles (3, 6, 5) and (5, 4, 3).
const char* const kTriangleAndQuadText =
    "Named object: \"crate\"\r\n"
    "Tri-mesh, Vertices: 7     Faces: 3\r\n"
    "Mapped\nVertex list:\r\n"
    "Vertex 0:  X:1.000000     Y:3.000000     Z:2.000000     U:0.000000     V:0.000000\r\n"
    "Vertex 1:  X:-1.500000     Y:0.250000     Z:0.000000     U:1.000000     V:0.000000\r\n"
    "Vertex 2:  X:0.000000     Y:0.000000     Z:0.000000     U:0.500000     V:0.200000\r\n"
    "Vertex 3:  X:1.000000     Y:3.000000     Z:2.000000     U:0.000000     V:1.000000\r\n"
    "Vertex 4:  X:-1.500000     Y:0.250000     Z:0.000000     U:0.100000     V:0.000000\r\n"
    "Vertex 5:  X:0.000000     Y:0.000000     Z:0.000000     U:1.000000     V:1.000000\r\n"
    "Vertex 6:  X:123456.789062     Y:-30.000000     Z:20.500000     U:-1.000000     "
    "V:2.000000\r\n"
    "Face list:\r\n"
    "Face 0:  A:2     B:1     C:0     AB:1 BC:1 CA:1\r\n"
    "Material:\"K0012\"\r\n"
    "Smoothing:  1, 8\r\n"
    "Face 1:  A:3     B:6     C:5     AB:1 BC:1 CA:1\r\n"
    "Material:\"K0007\"\r\n"
    "Smoothing:  1, 8\r\n"
    "Face 2:  A:5     B:4     C:3     AB:1 BC:1 CA:1\r\n"
    "Material:\"K0007\"\r\n"
    "Smoothing:  1, 8\r\n";

// A hand-written file as another tool writes it: extra lines, odd spacing, no "Mapped" line.
const char* const kTriangleText =
    "Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n"
    "\r\n"
    "Named object: \"tri\"\r\n"
    "Tri-mesh, Vertices: 3     Faces: 1\r\n"
    "Vertex list:\r\n"
    "Vertex 0:  X:1.0     Y:2.0     Z:3.0\r\n"
    "Vertex 1:  X:-3     Y:4.0     Z:5.0\r\n"
    "Vertex 2:  X: 5     Y:+6e0     Z:7.5\r\n"
    "Face list:\r\n"
    "Face 0:    A:0 B:1 C:2 AB:1 BC:1 CA:1\r\n"
    "Smoothing:  1\r\n";

// The process locale for a scope; false when the machine has none of the names.
class ScopedLocale {
public:
    // The current name is copied into a string before any other setlocale call, because a later
    // call may overwrite the buffer it returns. The copy is what the destructor restores.
    explicit ScopedLocale(std::initializer_list<const char*> names)
        : previous_(std::setlocale(LC_ALL, nullptr)) {
        // Stops at the first name the machine accepts. A refused name returns null and leaves the
        // locale as it was, so when none is accepted active_ stays false and nothing has changed.
        for (const char* name : names)
            if ((active_ = std::setlocale(LC_ALL, name) != nullptr)) break;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// Compares exactly, without tolerance, so the expected values must be ones the importer's float
// arithmetic reaches exactly, such as quarters and halves.
void expectVertex(const Cvertex& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

}  // namespace

TEST(AscFormat, ExportWritesTheTextByteForByte) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    // The first argument is the file name without its extension, the second the object's name
    // written in the text.
    ASSERT_EQ(triangleAndQuad().exportAsc("crate", "crate"), 1);
    EXPECT_EQ(readText("crate.asc"), kTriangleAndQuadText);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(AscFormat, NumbersIgnoreTheProcessLocale) {
    // Locale names differ between systems, so several spellings are tried. French is wanted
    // because it writes a decimal comma, which would show up in the exported numbers and stop a
    // locale-bound reader at the point.
    ScopedLocale french({"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "fr_FR@euro", "French"});
    if (!french.active()) GTEST_SKIP() << "no French locale on this machine";
    char decimal[16];
    std::snprintf(decimal, sizeof decimal, "%.1f", 1.5);
    ASSERT_STREQ(decimal, "1,5");  // the locale is really in force

    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    ASSERT_EQ(triangleAndQuad().exportAsc("crate", "crate"), 1);
    EXPECT_EQ(readText("crate.asc"), kTriangleAndQuadText);
    writeText("tri.asc", kTriangleText);
    Cmesh mesh;
    ASSERT_EQ(mesh.importAsc("tri.asc"), 1);
    // The 2.25 depends on the fraction of Z:7.5 being read: the box runs from 3 to 7.5, its middle
    // is 5.25, and 7.5 - 5.25 = 2.25. Reading only 7 would give a middle of 5 and a result of 2.
    expectVertex(mesh.vertices[2], 4, 2.25f, 2);
}

TEST(AscFormat, ImportReadsAHandWrittenFile) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    writeText("tri.asc", kTriangleText);
    // The importer draws the face's colour from the shared generator, so it is reset first to make
    // the colour checked below predictable.
    randomReset();
    Cmesh mesh;
    ASSERT_EQ(mesh.importAsc("tri.asc"), 1);
    ASSERT_EQ(mesh.vertexCount, 3);
    ASSERT_EQ(mesh.faceCount, 1);
    // The importer leaves room for one vertex and one face more than the file holds.
    EXPECT_EQ(mesh.vertexCapacity(), 4);
    EXPECT_EQ(mesh.faceCapacity(), 2);
    // (x, Z, Y) are (1, 3, 2), (-3, 5, 4), (5, 7.5, 6), then centred on (1, 5.25, 4).
    expectVertex(mesh.vertices[0], 0, -2.25f, -2);
    expectVertex(mesh.vertices[1], -4, -0.25f, 0);
    expectVertex(mesh.vertices[2], 4, 2.25f, 2);
    EXPECT_EQ(mesh.vertices[0].colour.word(), 0x80808080u);
    EXPECT_EQ(mesh.vertices[0].tag1, 15);
    const Cface& face = mesh.faces[0];
    EXPECT_EQ(face.cornerCount, 3);
    // The file says A:0 B:1 C:2. Swapping Y and Z mirrors the mesh, so the corners are taken in
    // reverse to keep the face turned the same way.
    EXPECT_EQ(face.index[0], 2);
    EXPECT_EQ(face.index[1], 1);
    EXPECT_EQ(face.index[2], 0);
    EXPECT_EQ(face.attributes, 0u);
    // The generator's first draws 41, 18467, 6334 give red, green and blue.
    EXPECT_EQ(face.colour, makeColour(41, 18467 & 0xFF, 6334 & 0xFF));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(AscFormat, ShortFacesReadBackWithTheEditorsReader) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    Cmesh mesh;
    mesh.allocate(3, 3);
    const float positions[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 8, 0}};
    for (const auto& p : positions) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = p[0], v.y = p[1], v.z = p[2];
    }
    mesh.faces[mesh.faceCount++] = Cface::makePoint(0, makeColour(0, 0, 0), 1);
    mesh.faces[mesh.faceCount++] = Cface::makeSegment(0, makeColour(0, 0, 0), 0, 2);
    mesh.faces[mesh.faceCount++] = Cface::makeTriangle(0, makeColour(0, 0, 0), 0, 1, 2);
    ASSERT_EQ(mesh.exportAsc("short", "short"), 1);
    const std::string text = readText("short.asc");
    EXPECT_NE(text.find("Vertices: 9     Faces: 3\r\n"), std::string::npos);
    // The point repeats its corner; the segment repeats its second corner.
    EXPECT_NE(text.find("Vertex 2:  X:4.000000     Y:0.000000     Z:0.000000"), std::string::npos);
    EXPECT_NE(text.find("Vertex 5:  X:0.000000     Y:0.000000     Z:8.000000"), std::string::npos);

    Cmesh back;
    ASSERT_EQ(back.importAsc("short.asc"), 1);
    ASSERT_EQ(back.vertexCount, 9);
    ASSERT_EQ(back.faceCount, 3);
    // Centred on (2, 4, 0): the point is three copies of vertex 1.
    for (int i = 0; i < 3; ++i) expectVertex(back.vertices[i], 2, -4, 0);
    expectVertex(back.vertices[4], -2, 4, 0);
    expectVertex(back.vertices[5], -2, 4, 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(AscFormat, RoundtripToolReadsAndWritesAsc) {
    TempFolder folder;
    writeText("in.asc", kTriangleText);
    // The object takes its name from the input file, "in", not from the "tri" inside it. Vertex
    // lines follow the face's corners, so mesh vertex 2, at (4, 2.25, 2), comes first. The default
    // texture coordinates are 0 and 1 on the scale of 255, hence 0.003922.
    ASSERT_EQ(runRoundtrip("asc", "in.asc", "out.asc"), 0);
    // The face (2, 1, 0) of the centred mesh with the default texture coordinates.
    EXPECT_EQ(readText("out.asc"),
              "Named object: \"in\"\r\n"
              "Tri-mesh, Vertices: 3     Faces: 1\r\n"
              "Mapped\nVertex list:\r\n"
              "Vertex 0:  X:4.000000     Y:2.000000     Z:2.250000     U:0.000000     "
              "V:0.000000\r\n"
              "Vertex 1:  X:-4.000000     Y:0.000000     Z:-0.250000     U:0.003922     "
              "V:0.000000\r\n"
              "Vertex 2:  X:0.000000     Y:-2.000000     Z:-2.250000     U:0.000000     "
              "V:0.003922\r\n"
              "Face list:\r\n"
              "Face 0:  A:2     B:1     C:0     AB:1 BC:1 CA:1\r\n"
              "Material:\"K0000\"\r\n"
              "Smoothing:  1, 8\r\n");
}

TEST(AscFormat, MissingFileLeavesAnEmptyMeshSilently) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    // Starts from a filled mesh, so the zero counts below show that a failed import also drops
    // what the mesh held before.
    Cmesh mesh = triangleAndQuad();
    EXPECT_EQ(mesh.importAsc("missing.asc"), 0);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.faceCount, 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(runRoundtrip("asc", "missing.asc", "out.asc"), 1);
}

TEST(AscFormat, HostileFilesAreRefusedWithTheReadingMessage) {
    const std::string header = "Tri-mesh, Vertices: 3     Faces: 1\r\nVertex list:\r\n";
    // Three whole vertex lines, as many as the header announces. The bad-coordinate cases put an
    // extra line before them, so there is data enough and only the bad value can cause the
    // refusal.
    const std::string vertices =
        "Vertex 0: X:0 Y:0 Z:0\r\nVertex 1: X:1 Y:0 Z:0\r\nVertex 2: X:0 Y:1 Z:0\r\n";
    const std::string faces = "Face list:\r\nFace 0: A:0 B:1 C:2\r\n";
    struct Case {
        const char* name;
        std::string text;
        // The cases with 14 run out of text before the importer has all it needs; those with 6
        // hold a value that is no number or is out of range. The junk case gives its length, 16,
        // because its first byte is zero and would otherwise end the string at once.
        unsigned cause;
    } cases[] = {
        {"empty", "", 14},
        {"no vertex count", "Named object: \"x\"\r\n", 14},
        {"vertex list cut short", header + vertices.substr(0, 50), 14},
        {"no face list", header + vertices, 14},
        {"last index cut off", header + vertices + faces.substr(0, faces.size() - 3), 14},
        {"face count beyond the data", "Vertices: 3 Faces: 2000000000\r\n" + vertices, 14},
        {"negative vertex count", "Vertices: -1 Faces: 0 list", 6},
        {"negative face count", "Vertices: 0 Faces: -1 list", 6},
        {"vertex count past 16-bit indices", "Vertices: 65536 Faces: 0 list", 6},
        {"count out of range", "Vertices: 99999999999 Faces: 0 list", 6},
        {"count not a number", "Vertices: many Faces: 0 list", 6},
        {"coordinate not a number", header + "Vertex 0: X:zero Y:0 Z:0\r\n" + vertices, 6},
        {"coordinate too large", header + "Vertex 0: X:1e40 Y:0 Z:0\r\n" + vertices, 6},
        {"coordinate of 300 digits",
         header + "Vertex 0: X:" + std::string(300, '7') + " Y:0 Z:0\r\n" + vertices, 6},
        {"index at the vertex count", header + vertices + "Face list: A:0 B:1 C:3 ", 6},
        {"negative index", header + vertices + "Face list: A:-1 B:1 C:2 ", 6},
        {"binary junk", std::string("\0\xff\x01:\x80 Vertices:\0", 16), 6},
    };
    for (const Case& c : cases) {
        // Each case has its own folder and box list, so a message from one cannot count for the
        // next.
        TempFolder folder;
        platform::ScopedHeadlessUi ui;
        writeText("hostile.asc", c.text);
        Cmesh mesh = triangleAndQuad();
        EXPECT_EQ(mesh.importAsc("hostile.asc"), 0) << c.name;
        EXPECT_EQ(mesh.vertexCount, 0) << c.name;
        EXPECT_EQ(mesh.faceCount, 0) << c.name;
        expectRefusal(ui, readingMessage("hostile.asc", c.cause), "asc", "hostile.asc", "out.asc",
                      c.name);
    }
}

TEST(AscFormat, FileEndingRightAfterTheLastValueIsWhole) {
    TempFolder folder;
    // Nothing follows the final 2, so the end of the text must close a number as a space does;
    // with the digit missing too, the file is refused as cut short. The text also lacks line ends
    // and the "Vertex 0:" and "Face 0:" labels, so the importer must not rely on them.
    writeText("end.asc",
              "Vertices: 3 Faces: 1 list X:0 Y:0 Z:0 X:1 Y:0 Z:0 X:0 Y:1 Z:0 list A:0 B:1 C:2");
    Cmesh mesh;
    EXPECT_EQ(mesh.importAsc("end.asc"), 1);
    EXPECT_EQ(mesh.faceCount, 1);
}

namespace {

// A mesh of count faces, each of corners corners over vertices of the positions given (taken in
// turn): every face after the first repeats the first one's corners.
Cmesh meshOfFaces(int count, int corners, std::initializer_list<Cvector3> positions) {
    Cmesh mesh;
    mesh.allocate(int32_t(positions.size()), count);
    for (const Cvector3& p : positions) {
        Cvertex& v = mesh.vertices[mesh.vertexCount++];
        v.x = p.x, v.y = p.y, v.z = p.z;
    }
    // Needs at least one position: with none, vertexCount - 1 would wrap to 65535. Corner numbers
    // past the last vertex are held at it.
    const uint16_t last = uint16_t(mesh.vertexCount - 1);
    const auto corner = [&](int k) { return uint16_t(std::min<int>(k, last)); };
    for (int i = 0; i < count; ++i)
        mesh.faces[mesh.faceCount++] =
            corners == 4 ? Cface::makeQuad(0, {}, corner(0), corner(1), corner(2), corner(3))
                         : Cface::makeTriangle(0, {}, corner(0), corner(1), corner(2));
    return mesh;
}

// What the importer must give for a mesh: one vertex per vertex line, at the position of the
// corner written there, centred as the importer centres; each face's corners in the file's order
// turned round, a quad as the triangles (2, 3, 0) and (0, 1, 2) of its corners.
void expectReadBackAsTheSameMesh(const Cmesh& original, const Cmesh& back, const char* name) {
    Cmesh expected;
    // Faces share no vertices in the file, and each writes three or four lines, so four per face
    // is room enough. Triangles are gathered apart, hence no room for faces.
    expected.allocate(4 * original.faceCount, 0);
    std::vector<std::array<int, 3>> triangles;
    for (int32_t i = 0; i < original.faceCount; ++i) {
        const Cface& face = original.faces[i];
        const int base = expected.vertexCount;
        const int lines = face.cornerCount == 4 ? 4 : 3;
        // Takes the corners as the exporter writes them: a face with fewer than three repeats its
        // last corner.
        for (int k = 0; k < lines; ++k)
            expected.vertices[expected.vertexCount++] =
                original.vertices[face.index[std::min(k, face.cornerCount - 1)]];
        // For a quad whose lines start at 3, the file holds (3, 6, 5) and (5, 4, 3). Reversed,
        // these are (5, 6, 3) and (3, 4, 5), so this triangle must be pushed before the next one.
        if (lines == 4) triangles.push_back({base + 2, base + 3, base});
        triangles.push_back({base, base + 1, base + 2});
    }
    // Must come after all the vertices are in, since it moves them by the middle of their box.
    // Exact comparison then works because the positions used by the tests survive being written
    // with six decimals.
    expected.centerOnBox();
    // The counts are asserted before the loops because those index the expected data by the counts
    // read back.
    ASSERT_EQ(back.vertexCount, expected.vertexCount) << name;
    ASSERT_EQ(back.faceCount, int32_t(triangles.size())) << name;
    for (int32_t i = 0; i < back.vertexCount; ++i) {
        EXPECT_EQ(back.vertices[i].x, expected.vertices[i].x) << name << " vertex " << i;
        EXPECT_EQ(back.vertices[i].y, expected.vertices[i].y) << name << " vertex " << i;
        EXPECT_EQ(back.vertices[i].z, expected.vertices[i].z) << name << " vertex " << i;
    }
    for (int32_t i = 0; i < back.faceCount; ++i) {
        ASSERT_EQ(back.faces[i].cornerCount, 3) << name;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(back.faces[i].index[k], triangles[i][k]) << name;
    }
}

}  // namespace

// What the exporter writes, the importer reads back as the same mesh; a mesh it could not read
// back whole is refused, with a message naming the object, and no file is written.
TEST(AscFormat, ExportsReadBackAsTheSameMeshOrAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Cvector3 a(1, 2, 3), b(-1.5f, 0, 0.25f), c(123456.789f, 20.5f, -30), d(0, 0, 0);
    // The triangle uses vertices 0 to 2 only. The exporter writes positions through face corners,
    // so the NaN in vertex 3 never reaches the file and must not cause a refusal.
    Cmesh unusedNan = meshOfFaces(1, 3, {a, b, c, Cvector3(nan, 0, 0)});
    struct Case {
        const char* name;
        Cmesh mesh;
        std::string objectName;
        // The limit is tested from both sides: 21845 triangles give 21845 * 3 = 65535 vertex lines
        // and pass, 16384 quads give 16384 * 4 = 65536 and are refused, though either mesh has at
        // most four vertices. Names holding words such as "Vertices: 0" must not be taken for the
        // real header when read back.
        std::string refusal;  // empty: read back
    } cases[] = {
        {"triangle and quad", triangleAndQuad(), "crate", ""},
        {"counts in the name", triangleAndQuad(), "x Vertices: 0 Faces: 0", ""},
        {"a whole header in the name", meshOfFaces(1, 3, {a, b, c}),
         "Named object: \"y\" Tri-mesh, Vertices: 0 Faces: 0 list", ""},
        {"quotes and colons in the name", meshOfFaces(1, 4, {a, b, c, d}), "\"a\": Faces: 9", ""},
        {"empty name", meshOfFaces(1, 3, {a, b, c}), "", ""},
        {"65,535 vertex lines", meshOfFaces(21845, 3, {a, b, c}), "big", ""},
        {"a non-finite vertex that no face uses", std::move(unusedNan), "spare", ""},
        {"65,536 vertex lines", meshOfFaces(16384, 4, {a, b, c, d}), "huge",
         "Impossible d'exporter huge en .asc : 65536 sommets, le format en relit au plus "
         "65535."},
        {"a NaN position", meshOfFaces(1, 3, {a, Cvector3(0, nan, 0), c}), "nan",
         "Impossible d'exporter nan en .asc : un sommet n'a pas de position finie."},
        {"an infinite position", meshOfFaces(1, 4, {a, b, c, Cvector3(0, 0, -inf)}), "inf",
         "Impossible d'exporter inf en .asc : un sommet n'a pas de position finie."},
        {"a line end in the name", meshOfFaces(1, 3, {a, b, c}), "two\nlines",
         "Impossible d'exporter two\nlines en .asc : son nom contient un saut de ligne."},
    };
    for (const Case& t : cases) {
        // Each case writes to the same name, so it needs its own folder: an out.asc left by an
        // earlier export would spoil the check that a refusal writes no file.
        TempFolder folder;
        platform::ScopedHeadlessUi ui;
        const int exported = t.mesh.exportAsc("out", t.objectName);
        if (!t.refusal.empty()) {
            EXPECT_EQ(exported, 0) << t.name;
            // Asserted, not just expected, because the next line reads the first box.
            ASSERT_EQ(ui.boxes.size(), 1u) << t.name;
            EXPECT_EQ(ui.boxes[0].text, t.refusal) << t.name;
            EXPECT_FALSE(fileExists("out.asc")) << t.name;
            continue;
        }
        ASSERT_EQ(exported, 1) << t.name;
        Cmesh back;
        ASSERT_EQ(back.importAsc("out.asc"), 1) << t.name;
        // Compares with the mesh as it was before export, so an error made alike in both
        // directions that cancels out would pass here; the byte-for-byte test pins the text
        // itself.
        expectReadBackAsTheSameMesh(t.mesh, back, t.name);
        EXPECT_TRUE(ui.boxes.empty()) << t.name;
    }
}
