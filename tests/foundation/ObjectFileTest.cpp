#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "foundation/Mesh.h"
#include "platform/HeadlessUi.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// One face record written by hand from the layout: colour B G R A, four u v pairs, four indices,
// attributes, texture.
ByteWriter& faceRecord(ByteWriter& w, std::array<uint16_t, 4> index, uint32_t attributes,
                       uint16_t texture) {
    w.u8(0x11).u8(0x22).u8(0x33).u8(0x44);
    for (int k = 0; k < 4; ++k) w.f32(float(k)).f32(float(k) + 0.5f);
    for (uint16_t i : index) w.u16(i);
    return w.u32(attributes).u16(texture);
}

// A triangle and a segment over three vertices, with capacities 9 and 7 in the header.
Bytes objectFile(int32_t faceCapacity = 9, int32_t vertexCapacity = 7) {
    ByteWriter w;
    w.i32(3).i32(2).i32(faceCapacity).i32(vertexCapacity);
    w.f32(1).f32(2).f32(3).f32(-4).f32(5.5f).f32(6).f32(0).f32(0).f32(100);
    faceRecord(w, {0, 1, 2, kNoCorner}, 0x1005, 12);
    faceRecord(w, {2, 0, kNoCorner, 1}, 0x2, 0xFFFF);
    return w.bytes;
}

}  // namespace

TEST(ObjectFile, HandWrittenFileReadsAndWritesBack) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    writeFile("box.o3d", objectFile());

    Cmesh mesh;
    ASSERT_EQ(mesh.loadO3d("box.o3d"), 1);
    ASSERT_EQ(mesh.vertexCount, 3);
    ASSERT_EQ(mesh.faceCount, 2);
    EXPECT_EQ(mesh.vertexCapacity(), 3);
    EXPECT_EQ(mesh.faceCapacity(), 2);
    EXPECT_EQ(mesh.vertices[1].x, -4);
    EXPECT_EQ(mesh.vertices[1].y, 5.5f);
    EXPECT_EQ(mesh.vertices[2].z, 100);
    EXPECT_EQ(mesh.vertices[2].colour.word(), 0x80808080u);
    const Cface& tri = mesh.faces[0];
    EXPECT_EQ(tri.colour.word(), 0x44332211u);
    EXPECT_EQ(tri.uv[2][1], 2.5f);
    EXPECT_EQ(tri.cornerCount, 3);
    EXPECT_EQ(tri.attributes, 0x1005u);
    EXPECT_EQ(tri.texture, 12);
    EXPECT_EQ(tri.flags, 0);
    EXPECT_EQ(mesh.faces[1].cornerCount, 2);
    EXPECT_EQ(mesh.faces[1].index[3], 1);  // stored as read

    ASSERT_EQ(mesh.saveO3d("copy"), 1);
    EXPECT_EQ(readFile("copy.o3d"), objectFile(2, 3));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(ObjectFile, EmptyMeshIsSixteenBytes) {
    TempFolder folder;
    Cmesh empty;
    ASSERT_EQ(empty.saveO3d("empty"), 1);
    EXPECT_EQ(readFile("empty.o3d").size(), 16u);
    Cmesh back;
    ASSERT_EQ(back.loadO3d("empty.o3d"), 1);
    EXPECT_EQ(back.vertexCapacity(), 0);
    EXPECT_EQ(back.faceCapacity(), 0);
}

TEST(ObjectFile, HostileFilesAreRefusedWithTheReadingMessage) {
    TempFolder folder;
    Bytes good = objectFile();
    Bytes badIndex = good;
    badIndex[16 + 36 + 38] = 3;  // second corner of the first face: index 3 of 3 vertices
    Bytes tooManyFaces = good;
    tooManyFaces[4] = 3;
    struct Case {
        const char* name;
        Bytes bytes;
        unsigned cause;
    } cases[] = {
        {"truncated header", Bytes(good.begin(), good.begin() + 6), 14},
        {"negative vertex count", ByteWriter().i32(-1).i32(0).i32(0).i32(0).bytes, 6},
        {"negative face count", ByteWriter().i32(0).i32(-5).i32(0).i32(0).bytes, 6},
        {"vertex count beyond the data", ByteWriter().i32(0x7FFFFFFF).i32(0).i32(0).i32(0).bytes,
         14},
        {"face count beyond the data", tooManyFaces, 14},
        {"faces cut short", Bytes(good.begin(), good.end() - 1), 14},
        {"index at the vertex count", badIndex, 6},
    };
    for (Case& c : cases) {
        platform::ScopedHeadlessUi ui;
        writeFile("hostile.o3d", c.bytes);
        Cmesh mesh;
        mesh.allocate(4, 4);
        mesh.vertexCount = 1;
        EXPECT_EQ(mesh.loadO3d("hostile.o3d"), 0) << c.name;
        // The mesh that was there is kept.
        EXPECT_EQ(mesh.vertexCount, 1) << c.name;
        EXPECT_EQ(mesh.faceCount, 0) << c.name;
        EXPECT_EQ(mesh.vertexCapacity(), 4) << c.name;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
        EXPECT_EQ(ui.boxes[0].text,
                  "Error while reading hostile.o3d, error = " + std::to_string(c.cause) + "\n")
            << c.name;
        EXPECT_EQ(runRoundtrip("o3d", "hostile.o3d", "out.o3d"), 1) << c.name;
        EXPECT_FALSE(fileExists("out.o3d")) << c.name;
    }
}

TEST(ObjectFile, RoundtripToolCopiesAGoodFile) {
    TempFolder folder;
    writeFile("in.o3d", objectFile());
    EXPECT_EQ(runRoundtrip("o3d", "in.o3d", "out.o3d"), 0);
    EXPECT_EQ(readFile("out.o3d"), objectFile(2, 3));
    EXPECT_EQ(runRoundtrip("o3d", "missing.o3d", "out2.o3d"), 1);
}

TEST(ObjectFile, OpenFailureShowsTheCause) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    Cmesh mesh;
    EXPECT_EQ(mesh.loadO3d("missing.o3d"), 0);
    std::filesystem::create_directory("taken.o3d");
    EXPECT_EQ(mesh.saveO3d("taken"), 0);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, "Can't open file missing.o3d, error = 2\n");
    EXPECT_EQ(ui.boxes[1].text, "Can't open file taken.o3d, error = 5\n");
}

TEST(ObjectFile, FailedSaveKeepsThePreviousFile) {
    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    writeFile("room.o3d", objectFile());
    Cmesh big;
    big.allocate(1000, 1);
    big.vertexCount = 1000;

    // Files may not grow past 4 KiB while the save runs: the write fails part-way.
    int result;
    {
        FileSizeLimit small(4096);
        result = big.saveO3d("room");
    }

    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile("room.o3d"), objectFile());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("Error while saving room.o3d, error = ", 0), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

// A folder, a device that never ends or a pipe that never starts in a file's place: both mesh
// readers refuse it at once with the reading message, and leave an empty mesh.
TEST(ObjectFile, WhatIsNoFileIsRefusedAtOnce) {
    TempFolder folder;
    std::filesystem::create_directory("folder.o3d");
    ASSERT_EQ(::mkfifo("pipe.asc", 0600), 0);
    for (const char* name : {"folder.o3d", "/dev/zero", "pipe.asc"}) {
        for (bool asc : {false, true}) {
            platform::ScopedHeadlessUi ui;
            Cmesh mesh;
            EXPECT_EQ(asc ? mesh.importAsc(name) : mesh.loadO3d(name), 0) << name;
            EXPECT_EQ(mesh.vertexCount, 0) << name;
            ASSERT_EQ(ui.boxes.size(), 1u) << name;
            EXPECT_EQ(ui.boxes[0].text,
                      "Error while reading " + std::string(name) + ", error = 6\n")
                << name;
        }
    }
}
