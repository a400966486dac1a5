/*
 * Feeds malformed model, skeleton definition and member files to the loaders and to the round-trip
 * tool and checks how each is refused. One table pairs the bytes of a file with the cause number
 * its message must show, and both tests walk that table. The builders let a case spoil one value
 * or promise more data than it writes. Some entries would fail for two reasons, and their expected
 * cause then fixes the order in which a loader makes its checks.
 */
#include <functional>
#include <string>
#include <vector>

#include "character/MemberFile.h"
#include "character/ModelFile.h"
#include "character/SkelDefFile.h"
#include "tests/character/CharacterFixtures.h"

using namespace character_fixtures;
using namespace testing_support;

namespace {

// Cause numbers as the message shows them after "error = ": this one for a value out of range or
// inconsistent, the next for data that ends too early.
constexpr unsigned kBadValue = 6;
constexpr unsigned kShort = 14;

struct HostileCase {
    const char* name;
    const char* format;  // the list's suffix, also the round-trip tool's format
    Bytes bytes;
    unsigned cause;
};

ByteWriter listHead(int32_t count) {
    ByteWriter w;
    w.u16(1).i32(count);
    return w;
}

// The node count and the nodes come separately, so a case can promise more nodes than it writes.
// version belongs to the model record; the file version before it stays 1.
Bytes oneModel(const std::function<void(ByteWriter&)>& nodes, int32_t nodeCount,
               uint16_t version = 1, const std::string& name = "m") {
    ByteWriter w = listHead(1);
    w.u16(version).i32(nodeCount).text(name, 64);
    nodes(w);
    return w.bytes;
}

// A definition has a fixed size: 2 bytes of version, two names of 64 and 64 member names of 64,
// together 4226 bytes. Member names after the first are left zero.
Bytes oneDefinition(uint16_t version, const std::string& member0) {
    ByteWriter w = listHead(1);
    w.u16(version).text("d", 64).text("m", 64).text(member0, 64);
    return w.zeros(64 * 63).bytes;
}

// A member with one vertex and one face, its parts given by the caller.
Bytes oneMember(int32_t index, std::array<uint16_t, 4> inner, std::array<uint16_t, 4> boundary,
                int32_t boundaryCount = 1) {
    // One boundary face is written whatever boundaryCount says. The 10 zero bytes are its boundary
    // record, and the last two vectors are points 2 and 3. With one vertex, 0 is the sole corner
    // number that points into the member.
    ByteWriter w = listHead(1);
    memberHead(w, 2, "m", "body", 1, 1);
    vector3(w, 0, 0, 0);
    face(w, inner);
    w.i32(index).i32(boundaryCount);
    face(w, boundary);
    w.zeros(10);
    vector3(w, 0, 0, 0);
    return vector3(w, 0, 0, 0).bytes;
}

Bytes memberWithCounts(int32_t vertices, int32_t faces) {
    ByteWriter w = listHead(1);
    memberHead(w, 2, "m", "body", vertices, faces);
    return w.zeros(200).bytes;
}

// Counts are measured against the bytes left before any record is read. After listHead(3) the 4226
// zeros form one whole definition of version 0, which by itself would give kBadValue, yet kShort
// is expected. In the same way 0xFFFF vertices cannot fit in 200 bytes, but the member limit is
// tested first and gives kBadValue.
std::vector<HostileCase> hostileCases() {
    const auto none = [](ByteWriter&) {};
    const std::string full(64, 'x');
    std::vector<HostileCase> cases = {
        {"file version 2", "mdl",
         [] {
             Bytes v2 = modelFile();
             v2[0] = 2;
             return v2;
         }(),
         kBadValue},
        {"no file version", "mdl", Bytes{1}, kShort},
        {"negative model count", "mdl", listHead(-1).bytes, kBadValue},
        {"model count beyond the data", "mdl", listHead(1000).text("m", 80).bytes, kShort},
        {"unknown model version", "mdl", oneModel(none, 0, 2), kBadValue},
        {"65 nodes", "mdl",
         oneModel(
             [](ByteWriter& w) {
                 // All 65 nodes are really written, so the refusal comes from their number and not
                 // from missing data.
                 for (int i = 0; i < 65; ++i) node(w, "n", "");
             },
             65),
         kBadValue},
        {"negative node count", "mdl", oneModel(none, -1), kBadValue},
        {"node count beyond the data", "mdl", oneModel([](ByteWriter& w) { node(w, "a", ""); }, 2),
         kShort},
        {"unknown node version", "mdl", oneModel([](ByteWriter& w) { w.u16(0).zeros(640); }, 1),
         kBadValue},
        {"model name without its zero", "mdl", oneModel(none, 0, 1, full), kBadValue},
        {"slot name without its zero", "mdl",
         oneModel([&](ByteWriter& w) { w.u16(1).text("a", 128).text(full, 64).zeros(64 * 7); }, 1),
         kBadValue},
        {"parents in a loop", "mdl",
         oneModel([](ByteWriter& w) { node(node(w, "a", "b"), "b", "a"); }, 2), kBadValue},
        {"a node its own parent", "mdl", oneModel([](ByteWriter& w) { node(w, "a", "a"); }, 1),
         kBadValue},
        {"model cut short", "mdl",
         [] {
             Bytes whole = modelFile();
             // The list head and the model head take 76 bytes and a node 642, so the data ends
             // inside the first node.
             return Bytes(whole.begin(), whole.begin() + 300);
         }(),
         kShort},
        {"a good model then a loop", "mdl",
         [] {
             // The first model is complete, so the loader fails after it; that model must not stay
             // in the list either.
             ByteWriter w = listHead(2);
             w.u16(1).i32(0).text("good", 64).u16(1).i32(1).text("bad", 64);
             return node(w, "a", "a").bytes;
         }(),
         kBadValue},

        {"file version 0", "ska",
         [] {
             Bytes v0 = skelDefFile();
             v0[0] = 0;
             return v0;
         }(),
         kBadValue},
        {"negative definition count", "ska", listHead(-5).bytes, kBadValue},
        {"definition count beyond the data", "ska", listHead(3).zeros(4226).bytes, kShort},
        {"unknown definition version", "ska", oneDefinition(0, ""), kBadValue},
        {"member name without its zero", "ska", oneDefinition(1, full), kBadValue},

        {"file version 256", "mbr", ByteWriter().u16(256).i32(0).bytes, kBadValue},
        {"member count beyond the data", "mbr", listHead(50).zeros(300).bytes, kShort},
        {"unknown member version", "mbr",
         [] {
             ByteWriter w = listHead(1);
             return memberHead(w, 3, "m", "body", 0, 0).bytes;
         }(),
         kBadValue},
        {"a good member then an unknown version", "mbr",
         [] {
             ByteWriter w = listHead(2);
             memberV2(w, "good");
             return memberHead(w, 0, "m", "body", 0, 0).bytes;
         }(),
         kBadValue},
        {"source name without its zero", "mbr",
         [] {
             ByteWriter w = listHead(1);
             return memberHead(w, 2, "m", std::string(48, 's'), 0, 0).zeros(40).bytes;
         }(),
         kBadValue},
        {"negative vertex index", "mbr",
         oneMember(-1, {0, 0, 0, kNoCorner}, {0, kOutsideCorner, kNoCorner, kNoCorner}), kBadValue},
        {"inner corner past the vertices", "mbr",
         oneMember(3, {0, 1, 0, kNoCorner}, {0, kOutsideCorner, kNoCorner, kNoCorner}), kBadValue},
        {"inner face without a first corner", "mbr",
         oneMember(3, {kNoCorner, 0, 0, kNoCorner}, {0, kOutsideCorner, kNoCorner, kNoCorner}),
         kBadValue},
        {"boundary corner past the vertices", "mbr",
         oneMember(3, {0, 0, 0, kNoCorner}, {0, 2, kOutsideCorner, kNoCorner}), kBadValue},
        {"negative boundary count", "mbr",
         oneMember(3, {0, 0, 0, kNoCorner}, {0, kOutsideCorner, kNoCorner, kNoCorner}, -1),
         kBadValue},
        {"boundary count beyond the data", "mbr",
         oneMember(3, {0, 0, 0, kNoCorner}, {0, kOutsideCorner, kNoCorner, kNoCorner}, 9), kShort},
        {"negative vertex count", "mbr", memberWithCounts(-1, 0), kBadValue},
        {"negative face count", "mbr", memberWithCounts(0, -1), kBadValue},
        {"vertex count beyond the data", "mbr", memberWithCounts(100, 0), kShort},
        {"vertex count past the member limit", "mbr", memberWithCounts(0xFFFF, 0), kBadValue},
        {"face count beyond the data", "mbr", memberWithCounts(0, 0x7FFFFFFF), kShort},
    };
    return cases;
}

// A format other than mdl and ska is taken as a member file. The empty Lookup means that no member
// finds a source model.
bool load(const std::string& format, const std::string& path) {
    if (format == "mdl") return loadModels(path);
    if (format == "ska") return loadSkelDefs(path);
    return loadMembers(path, Lookup());
}

using HostileListFiles = CharacterTest;

// Each round starts with one model and one definition. A refused file empties the list it was
// meant for: a bad mdl file leaves 0 models and 1 definition, a bad mbr file leaves 1 of each and
// a member counter of 0.
TEST_F(HostileListFiles, AreRefusedWithTheReadingMessageAndLeaveTheListEmpty) {
    for (const HostileCase& c : hostileCases()) {
        clearLists();
        createModel("before");
        createSkelDef("before", "before");
        ui.boxes.clear();
        const std::string path = std::string("hostile.") + c.format;
        writeFile(path, c.bytes);

        EXPECT_FALSE(load(c.format, path)) << c.name;
        // Stops the test on a mismatch, because the next check reads boxes[0].
        ASSERT_EQ(ui.boxes.size(), 1u) << c.name;
        EXPECT_EQ(ui.boxes[0].text,
                  "Error while reading " + path + ", error = " + std::to_string(c.cause) + "\n")
            << c.name;
        // Nothing half-read stays; a list of another file stays as it was.
        const std::string format = c.format;
        EXPECT_EQ(g_models.count(), format == "mdl" ? 0 : 1) << c.name;
        EXPECT_EQ(g_skelDefs.count(), format == "ska" ? 0 : 1) << c.name;
        if (format == "mbr") {
            EXPECT_EQ(g_memberCounter, 0) << c.name;
        }
    }
}

// The tool reports failure by returning 1 and must not create its output file, not even with the
// records that were good.
TEST_F(HostileListFiles, AreRefusedByTheRoundtripTool) {
    for (const HostileCase& c : hostileCases()) {
        const std::string in = std::string("hostile.") + c.format;
        writeFile(in, c.bytes);
        EXPECT_EQ(runRoundtrip(c.format, in, "out"), 1) << c.name;
        EXPECT_FALSE(fileExists("out")) << c.name;
    }
}

}  // namespace
