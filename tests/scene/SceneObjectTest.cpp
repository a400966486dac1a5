/*
 * Builds model, light and instance chunks by hand as bytes, reads them through the scene classes
 * and compares what is written back byte for byte. The builders fix the layout that the patched
 * byte offsets in the refusal and name tests depend on. Instances get their object by name through
 * a CobjectLookup, here a plain map. The later tests leave files aside and check model defaults,
 * clamping, copying, point transforms and the typed instance accessors.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/Angle.h"
#include "platform/File.h"
#include "scene/SceneInstance.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;
using platform::File;

namespace {

// Returns the writer so that the fields can be chained. Tag and version take 8 bytes, which puts
// the name at offset 8 in the chunks built here.
ByteWriter& header(ByteWriter& w, const char* tag, int32_t version = 0) {
    return w.text(tag, 4).i32(version);
}

// "3DF": a triangle and a quad over four vertices.
Bytes modelChunk(const std::string& name = "crate") {
    ByteWriter w;
    header(w, "3DF").text(name, 48);
    w.f32(-1).f32(-0.5f).f32(-1).f32(1).f32(2).f32(1);
    w.i32(4).i32(2).i32(2).i32(4);
    for (float v : {0.f, 0.f, 0.f, 64.f, 0.f, 0.f, 64.f, 64.f, 0.f, 0.f, 64.f, 0.f}) w.f32(v);
    // A face takes 50 bytes: 4 single bytes, 8 floats, 4 corner indices, the flags and the
    // texture.
    auto face = [&](std::array<uint16_t, 4> index, uint16_t texture) {
        w.u8(1).u8(2).u8(3).u8(64);
        for (int k = 0; k < 8; ++k) w.f32(float(k * 32));
        for (uint16_t i : index) w.u16(i);
        w.u32(kFaceTextured).u16(texture);
    };
    face({0, 1, 2, kNoCorner}, 3);
    face({0, 1, 2, 3}, 4);
    return w.bytes;
}

Bytes lightChunk() {
    ByteWriter w;
    header(w, "LIT").text("lamp", 48).f32(200).f32(16).f32(0.5f);
    return w.bytes;
}

Bytes instanceChunk(const std::string& objectName) {
    ByteWriter w;
    header(w, "INS").text(objectName, 48);
    w.f32(0).f32(kHalfPi).f32(0).f32(512).f32(0).f32(-1024).i32(0);
    return w.bytes;
}

struct Lookup : CobjectLookup {
    // std::less<> lets find take the string_view as it is, without building a std::string. The
    // pointers are borrowed, so the objects must outlive the lookup's use.
    std::map<std::string, CsceneObject*, std::less<>> objects;
    CsceneObject* findObject(std::string_view name) const override {
        auto found = objects.find(name);
        return found == objects.end() ? nullptr : found->second;
    }
};

// Reads a chunk from bytes with the given reader, then writes it back and returns those bytes.
template <class Read, class Write>
Bytes readAndWriteBack(const Bytes& chunk, Read read, Write write) {
    writeFile("chunk", chunk);
    File in;
    EXPECT_TRUE(in.open("chunk", File::Mode::read));
    read(in);
    EXPECT_EQ(in.remaining(), 0);
    File out;
    EXPECT_TRUE(out.open("back", File::Mode::createWrite));
    write(out);
    // Closed before reading back, so that what was written has reached the file.
    out.close();
    return readFile("back");
}

}  // namespace

TEST(SceneChunks, ModelLightAndInstanceReadAndWriteBackByteForByte) {
    TempFolder folder;
    CsceneModel model;
    Bytes back = readAndWriteBack(
        modelChunk(), [&](File& f) { EXPECT_EQ(model.read(f), 0); },
        [&](File& f) { model.write(f); });
    EXPECT_EQ(back, modelChunk());
    EXPECT_EQ(model.nameView(), "crate");
    EXPECT_EQ(model.mesh.vertexCount, 4);
    EXPECT_EQ(model.mesh.faces[1].cornerCount, 4);
    EXPECT_EQ(model.mesh.faces[1].texture, 4);
    // Corner 6 takes the largest x and y and the smallest z. The chunk's box runs from (-1, -0.5,
    // -1) to (1, 2, 1), which gives (1, 2, -1), so the corners were rebuilt from the box read.
    EXPECT_EQ(model.boxCorners[6], Cvector3(1, 2, -1));

    CsceneLight light;
    back = readAndWriteBack(
        lightChunk(), [&](File& f) { light.read(f); }, [&](File& f) { light.write(f); });
    EXPECT_EQ(back, lightChunk());
    EXPECT_EQ(light.red, 200);
    EXPECT_EQ(light.blue, 0.5f);

    Lookup lookup;
    // The chunk holds only the name, so the model must be in the lookup before the instance is
    // read.
    lookup.objects["crate"] = &model;
    CsceneInstance instance;
    back = readAndWriteBack(
        instanceChunk("crate"), [&](File& f) { instance.read(f, lookup); },
        [&](File& f) { instance.write(f); });
    EXPECT_EQ(back, instanceChunk("crate"));
    EXPECT_EQ(instance.object, &model);
    EXPECT_EQ(instance.on, 0);
    EXPECT_EQ(instance.position, Cvector3(512, 0, -1024));
}

TEST(SceneChunks, InstanceOfAMissingObjectHasNone) {
    TempFolder folder;
    writeFile("chunk", instanceChunk("ghost"));
    File in;
    ASSERT_TRUE(in.open("chunk", File::Mode::read));
    CsceneInstance instance;
    // An empty lookup answers null for ghost. Reading goes on without an exception and the
    // instance just has no object.
    instance.read(in, Lookup());
    EXPECT_EQ(instance.object, nullptr);
}

// A refused read must throw and also leave the model's earlier name and box in place, so a
// half-read chunk may not show in the object.
TEST(SceneChunks, BadChunksAreRefusedAndLeaveTheObjectAsItWas) {
    TempFolder folder;
    Bytes wrongTag = modelChunk();
    wrongTag[2] = 'X';
    Bytes newerVersion = modelChunk();
    newerVersion[4] = 1;
    Bytes badIndex = modelChunk();
    // The offset adds header, name, box, four integers, vertices, then 36 bytes of the face and
    // its first index: 182. With four vertices the highest valid index is 3, so 9 is out of range.
    badIndex[8 + 48 + 24 + 16 + 48 + 36 + 2] = 9;  // second corner of the first face
    Bytes cut = modelChunk();
    // Takes the last face's 2-byte texture and one byte of its flags, so the data ends inside a
    // face.
    cut.resize(cut.size() - 3);
    struct Case {
        const char* name;
        Bytes bytes;
        unsigned cause;
    } cases[] = {
        {"wrong tag", wrongTag, 6},
        {"newer version", newerVersion, 6},
        {"index beyond the vertices", badIndex, 6},
        {"cut short", cut, 14},
        {"light read as a model", lightChunk(), 6},
    };
    for (const Case& c : cases) {
        writeFile("chunk", c.bytes);
        File in;
        ASSERT_TRUE(in.open("chunk", File::Mode::read));
        CsceneModel model;
        model.setName("keep");
        try {
            model.read(in);
            ADD_FAILURE() << c.name << " was read";
        } catch (const platform::FileException& e) {
            EXPECT_EQ(e.cause, c.cause) << c.name;
        }
        EXPECT_EQ(model.nameView(), "keep") << c.name;
        // The minimum in modelChunk has y -0.5, so -1 shows that the default box was not
        // overwritten.
        EXPECT_EQ(model.boxMinimum, Cvector3(-1, -1, -1)) << c.name;
    }
}

TEST(SceneChunks, NameWithoutItsZeroIsCutToTheField) {
    TempFolder folder;
    Bytes chunk = lightChunk();
    // Fills the 48-byte name field, offsets 8 to 55, leaving no zero in it. The last byte is given
    // up for the terminator, hence 47 letters.
    std::fill(chunk.begin() + 8, chunk.begin() + 56, 'a');
    writeFile("chunk", chunk);
    File in;
    ASSERT_TRUE(in.open("chunk", File::Mode::read));
    CsceneLight light;
    light.read(in);
    EXPECT_EQ(light.nameView(), std::string(47, 'a'));
}

TEST(SceneModel, DefaultsCornersAndClamping) {
    CsceneModel model;
    EXPECT_EQ(model.gridLineCount, 16);
    EXPECT_EQ(model.gridStep, 32);
    EXPECT_EQ(model.gridExtent, 256);
    EXPECT_EQ(model.mesh.vertexCapacity(), 64);
    const Cvector3 corners[8] = {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1},
                                 {-1, 1, 1},  {1, 1, 1},  {1, 1, -1},  {-1, 1, -1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(model.boxCorners[i], corners[i]) << i;

    model.pivot = Cvector3(300, -400, 10);
    model.anchor = Cvector3(-1000, 1000, 256);
    // Limits the coordinates of pivot and anchor to plus or minus gridExtent, 256 here: 300
    // becomes 256, -400 becomes -256, and 10 stays.
    model.updateCorners();
    EXPECT_EQ(model.pivot, Cvector3(256, -256, 10));
    EXPECT_EQ(model.anchor, Cvector3(-256, 256, 256));
}

TEST(SceneModel, CopyFromTakesMeshAndViewButKeepsNameAndPicks) {
    CsceneModel source, target;
    source.setName("source");
    source.gridStep = 8;
    source.boxMaximum = Cvector3(2, 2, 2);
    source.workFrame.fromEuler({0, kHalfPi, 0});
    source.mesh.vertexCount = 3;
    source.mesh.vertices[2].x = 42;
    source.mesh.vertices[2].tag1 = 7;
    source.mesh.faceCount = 1;
    source.mesh.faces[0] = Cface::makeTriangle(0, {}, 0, 1, 2);
    source.mesh.faces[0].flags = 3;
    target.setName("target");
    target.selectedFace = 5;
    target.cursor = Cvector3(1, 2, 3);
    target.copyFrom(source);
    EXPECT_EQ(target.nameView(), "target");
    EXPECT_EQ(target.selectedFace, 5);
    EXPECT_EQ(target.cursor, Cvector3(1, 2, 3));
    EXPECT_EQ(target.gridStep, 8);
    EXPECT_EQ(target.boxMaximum, Cvector3(2, 2, 2));
    EXPECT_EQ(matEqual(target.workFrame, source.workFrame), 1);
    EXPECT_EQ(target.mesh.vertices[2].x, 42);
    EXPECT_EQ(target.mesh.vertices[2].tag1, 7);
    EXPECT_EQ(target.mesh.faces[0].flags, 3);
}

TEST(SceneModel, PointTransformsInvertEachOther) {
    CsceneModel model;
    model.rotation = Cvector3(0, kHalfPi, 0);
    model.position = Cvector3(100, 0, 0);
    model.workFrame.fromEuler({kHalfPi, 0, 0}).setPosition({0, 10, 0});
    model.pivot = Cvector3(5, 5, 5);
    const Cvector3 p(1, 2, 3);
    const Cvector3 inModel = model.worldToModel(p);
    EXPECT_NEAR(model.modelToWorld(inModel).x, 1, 1e-4);
    // A quarter turn about y takes (1, 0, 0) to (0, 0, -1), and the position adds 100 to x alone,
    // so z stays -1. This fixes the direction of the turn, which a round trip alone would not.
    EXPECT_NEAR(model.modelToWorld({1, 0, 0}).z, -1, 1e-5);
    const Cvector3 back = model.workToWorld(model.worldToWork(p));
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_NEAR(back.z, 3, 1e-4);
}

// An accessor answers null for an object of the other type and for a null instance, so its result
// doubles as a type test.
TEST(SceneInstance, TypedAccessors) {
    CsceneModel model;
    CsceneLight light;
    CsceneInstance onModel, onLight;
    onModel.object = &model;
    onLight.object = &light;
    EXPECT_EQ(instanceModel(&onModel), &model);
    EXPECT_EQ(instanceLight(&onModel), nullptr);
    EXPECT_EQ(instanceLight(&onLight), &light);
    EXPECT_EQ(instanceModel(&onLight), nullptr);
    EXPECT_EQ(instanceModel(nullptr), nullptr);
    EXPECT_EQ(instanceLight(nullptr), nullptr);
    EXPECT_EQ(light.red, 16);
    EXPECT_EQ(CsceneInstance().position, Cvector3(0, 256, 0));
}
