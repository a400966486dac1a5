/*
 * Checks that the model, skeleton definition, member and animation bank files survive loading and
 * saving, mostly by comparing whole files byte for byte. A test writes a file, loads it into the
 * global lists, looks at the fields and saves the lists under a second name. Other tests cover
 * what surrounds a good file: empty lists, a missing file, a path that cannot be created and the
 * round-trip tool. Loading replaces the contents of a list, so the tests fetch elements again
 * after each load.
 */
#include <sys/stat.h>

#include <memory>

#include "character/AnimBank.h"
#include "character/MemberFile.h"
#include "character/ModelFile.h"
#include "character/SkelDefFile.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/character/CharacterFixtures.h"

using namespace character_fixtures;
using namespace testing_support;

namespace {

using ListFiles = CharacterTest;

TEST_F(ListFiles, ModelFileIsReadInSavedOrderAndWrittenBackByteForByte) {
    writeFile("room.mdl", modelFile());
    ASSERT_TRUE(loadModels("room.mdl"));
    ASSERT_EQ(g_models.count(), 2);
    const Cmodel& arm = g_models.at(0);
    EXPECT_EQ(arm.name.view(), "arm");
    ASSERT_EQ(arm.nodeCount(), 2);
    EXPECT_EQ(arm.nodes[0].slotNames[0].view(), "grip");
    EXPECT_EQ(arm.parentIndex(1), 0);
    EXPECT_EQ(arm.parentIndex(0), -1);
    EXPECT_EQ(g_models.at(1).name.view(), "leg");
    // Compares addresses: the search must return the element in the list and not an equal copy.
    EXPECT_EQ(findModel("leg"), &g_models.at(1));

    ASSERT_TRUE(saveModels("back.mdl"));
    EXPECT_EQ(readFile("back.mdl"), modelFile());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListFiles, SkeletonDefinitionFileIsReadInSavedOrderAndWrittenBack) {
    writeFile("room.ska", skelDefFile());
    ASSERT_TRUE(loadSkelDefs("room.ska"));
    ASSERT_EQ(g_skelDefs.count(), 2);
    EXPECT_EQ(g_skelDefs.at(0).name.view(), "walker");
    EXPECT_EQ(g_skelDefs.at(0).members[0].view(), "upper");
    EXPECT_EQ(g_skelDefs.at(1).model.view(), "leg");
    EXPECT_EQ(findSkelDef("runner"), &g_skelDefs.at(1));
    ASSERT_TRUE(saveSkelDefs("back.ska"));
    EXPECT_EQ(readFile("back.ska"), skelDefFile());
}

TEST_F(ListFiles, MemberFileKeepsEveryFieldAndAnOlderRecordComesBackAsTheCurrentOne) {
    writeFile("room.mbr", memberFile());
    // A leftover value that loading must not add to: the counter ends at 2, the number of members
    // read, and not at 42.
    g_memberCounter = 40;
    ASSERT_TRUE(loadMembers("room.mbr", Lookup()));
    EXPECT_EQ(g_memberCounter, 2);
    ASSERT_EQ(g_members.count(), 2);

    const Cmember& hand = g_members.at(0);
    EXPECT_EQ(hand.name.view(), "hand");
    EXPECT_EQ(hand.sourceModel, nullptr);
    EXPECT_EQ(hand.indices, (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(hand.pivot, Cvector3(1, 2, 3));
    EXPECT_EQ(hand.slots[7], Cvector3(7, 0.5f, -7));
    ASSERT_EQ(hand.innerFaces.size(), 1u);
    EXPECT_EQ(hand.innerFaces[0].cornerCount, 3);
    EXPECT_EQ(hand.innerFaces[0].flags, 0);
    ASSERT_EQ(hand.boundaryFaces.size(), 1u);
    EXPECT_EQ(hand.boundaryFaces[0].index[2], kOutsideCorner);
    EXPECT_EQ(hand.boundaryRecords[0].sourceCorners[2], 9);
    EXPECT_EQ(hand.vertexCopies[1].x, 1);
    // A vertex copy is stored in the file as a bare position, so its colour comes from the
    // default, in which red is 0x80.
    EXPECT_EQ(hand.vertexCopies[1].colour.r, 0x80);
    EXPECT_EQ(hand.point3, Cvector3(-1, -2, -3));

    // Version 1 has no boundary faces and no points 2 and 3: point 2 is slot 1.
    const Cmember& foot = g_members.at(1);
    EXPECT_EQ(foot.indices, (std::vector<int32_t>{12}));
    EXPECT_EQ(foot.point2, foot.slots[0]);
    EXPECT_EQ(foot.point3, Cvector3());

    // Without their source the members keep the copies they were read with.
    ASSERT_TRUE(saveMembers("back.mbr"));
    // The expected file is built by hand because it differs from the one read: foot was a version
    // 1 record and is saved as version 2, with a boundary count of 0 and points 2 and 3 added. The
    // zero in its point 2 must be negative; -0.0f equals 0.0f as a number but has other bytes.
    ByteWriter current;
    current.u16(1).i32(2);
    memberV2(current, "hand");
    memberHead(current, 2, "foot", "body", 1, 0);
    vector3(current, 4, 4, 4).i32(12).i32(0);
    vector3(current, 0, 0.5f, -0.0f);  // point 2 = slot 1
    vector3(current, 0, 0, 0);
    EXPECT_EQ(readFile("back.mbr"), current.bytes);
}

// A member of n vertices: an inner triangle over its last three and a boundary face from its
// last vertex to one outside.
Bytes largeMemberFile(int32_t n) {
    // Needs n of at least 3, since the triangle uses last - 2. For n = 40000 its corners are
    // 39997, 39998 and 39999. The parts must be written in the order the loader reads them:
    // vertices, inner faces, indices, then the boundary faces with their records, then points 2
    // and 3.
    ByteWriter w;
    w.u16(1).i32(1);
    memberHead(w, 2, "torso", "body", n, 1);
    for (int32_t i = 0; i < n; ++i) vector3(w, float(i), -float(i), 0.5f);
    const auto last = uint16_t(n - 1);
    face(w, {uint16_t(last - 2), uint16_t(last - 1), last, kNoCorner});
    for (int32_t i = 0; i < n; ++i) w.i32(i);
    w.i32(1);
    face(w, {last, kOutsideCorner, 0, kNoCorner});
    // The boundary record is not held to the member's own vertex range: n and 0xFFFF both lie
    // above the last index, and the file must still load.
    w.u16(0).u16(uint16_t(n)).u16(0xFFFF).u16(0).u16(0);
    vector3(w, 1, 1, 1);
    return vector3(w, 2, 2, 2).bytes;
}

TEST_F(ListFiles, MembersOfUpTo65534VerticesAreReadAndWrittenBackExactly) {
    // 40000 is above 32767, so a corner number handled as a signed 16-bit value would turn
    // negative; the second size is the largest a member may have.
    for (int32_t n : {40000, kMaxMemberVertices}) {
        const Bytes bytes = largeMemberFile(n);
        writeFile("large.mbr", bytes);
        ASSERT_TRUE(loadMembers("large.mbr", Lookup())) << n;
        ASSERT_EQ(g_members.at(0).vertexCount(), n);
        EXPECT_EQ(g_members.at(0).innerFaces[0].index[2], n - 1);
        ASSERT_TRUE(saveMembers("back.mbr"));
        EXPECT_EQ(readFile("back.mbr"), bytes) << n;
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListFiles, MembersFindTheirSourceModelByName) {
    CsceneModel body;
    CsceneLight lamp;
    Lookup objects;
    objects.objects["body"] = &body;
    writeFile("one.mbr", memberFile());
    ASSERT_TRUE(loadMembers("one.mbr", objects));
    EXPECT_EQ(g_members.at(0).sourceModel, &body);

    // A light of that name is no source.
    objects.objects["body"] = &lamp;
    // The name is found this time, but the object has the wrong type. The load still succeeds and
    // leaves the member without a source.
    ASSERT_TRUE(loadMembers("one.mbr", objects));
    EXPECT_EQ(g_members.at(0).sourceModel, nullptr);
}

TEST_F(ListFiles, EmptyListsAndEmptyBankAreWrittenAndReadBack) {
    // An empty list is 6 bytes, a version of 1 and a count of 0, and is the same in all four
    // formats. A count of zero loads as a success.
    const Bytes emptyList = ByteWriter().u16(1).i32(0).bytes;
    ASSERT_TRUE(saveModels("e.mdl"));
    ASSERT_TRUE(saveMembers("e.mbr"));
    ASSERT_TRUE(saveSkelDefs("e.ska"));
    ASSERT_TRUE(saveAnimBank("e.anb"));
    for (const char* name : {"e.mdl", "e.mbr", "e.ska", "e.anb"})
        EXPECT_EQ(readFile(name), emptyList);
    EXPECT_TRUE(loadModels("e.mdl"));
    EXPECT_TRUE(loadMembers("e.mbr", Lookup()));
    EXPECT_TRUE(loadSkelDefs("e.ska"));
    EXPECT_EQ(readAnimBankFile("e.anb"), ListFileRead::read);
}

TEST_F(ListFiles, AMissingFileFailsWithoutMessage) {
    createModel("kept");
    createSkelDef("kept", "kept");
    appendMember(std::make_unique<Cmember>());

    // The models and definitions stay; the members were freed first.
    EXPECT_FALSE(loadModels("none.mdl"));
    EXPECT_FALSE(loadSkelDefs("none.ska"));
    EXPECT_FALSE(loadMembers("none.mbr", Lookup()));
    // The bank reader returns a value of its own for a missing file where the other loaders return
    // false.
    EXPECT_EQ(readAnimBankFile("none.anb"), ListFileRead::missing);
    EXPECT_EQ(g_models.count(), 1);
    EXPECT_EQ(g_skelDefs.count(), 1);
    EXPECT_EQ(g_members.count(), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

// A folder that already has the name makes creating the file fail, whatever rights the user
// running the test has. The rfind with position 0 tests for a prefix, which leaves the system's
// error number open.
TEST_F(ListFiles, ACreateFailureIsReportedAndWritesNothing) {
    createModel("m");
    ::mkdir("folder.mdl", 0755);
    EXPECT_FALSE(saveModels("folder.mdl"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("Can't open file folder.mdl, error = ", 0), 0u);
}

// Values the editor never sets start at zero, so the same lists save to the same bytes.
TEST_F(ListFiles, SavingTheSameListsTwiceGivesTheSameBytes) {
    // limb takes vertices 0 and 1 of the triangle and leaves out 2, so building it from body gives
    // a boundary face and a boundary record, and those bytes are compared as well.
    CsceneModel body;
    body.setName("body");
    body.mesh.vertexCount = 3;
    body.mesh.faces[0] = Cface::makeTriangle(0, Ccolour(), 0, 1, 2);
    body.mesh.faceCount = 1;
    Cmodel& model = createModel("a fairly long model name that was typed in");
    model.name.set("short");
    model.nodes.resize(1);
    model.nodes[0].name.set("root");
    createSkelDef("def", "short").members[0].set("limb");
    Cmember& limb = appendMember(std::make_unique<Cmember>());
    limb.name.set("limb");
    limb.sourceName.set("body");
    limb.sourceModel = &body;
    limb.indices = {0, 1};

    for (const char* round : {"1", "2"}) {
        ASSERT_TRUE(saveModels(std::string("r") + round + ".mdl"));
        ASSERT_TRUE(saveMembers(std::string("r") + round + ".mbr"));
        ASSERT_TRUE(saveSkelDefs(std::string("r") + round + ".ska"));
    }
    EXPECT_EQ(readFile("r1.mdl"), readFile("r2.mdl"));
    EXPECT_EQ(readFile("r1.mbr"), readFile("r2.mbr"));
    EXPECT_EQ(readFile("r1.ska"), readFile("r2.ska"));
    // The shortened name leaves no trace of the longer one.
    const Bytes models = readFile("r1.mdl");
    // The name field starts after 6 bytes of list head and 6 of model version and node count, and
    // it is 64 long, hence 12 to 76. Bytes left from the long name would show up after the closing
    // zero.
    EXPECT_EQ(Bytes(models.begin() + 12, models.begin() + 76),
              ByteWriter().text("short", 64).bytes);
}

TEST_F(ListFiles, RoundtripToolCopiesEachListFile) {
    writeFile("in.mdl", modelFile());
    // Uses a version 2 member alone. A version 1 record would be saved as version 2, and the copy
    // could not equal its input.
    ByteWriter members;
    members.u16(1).i32(1);
    memberV2(members, "hand");
    writeFile("in.mbr", members.bytes);
    writeFile("in.ska", skelDefFile());
    writeFile("in.anb", ByteWriter().u16(1).i32(0).bytes);
    for (const char* format : {"mdl", "mbr", "ska", "anb"}) {
        const std::string in = std::string("in.") + format, out = std::string("out.") + format;
        EXPECT_EQ(runRoundtrip(format, in, out), 0) << format;
        EXPECT_EQ(readFile(out), readFile(in)) << format;
    }
}

}  // namespace
