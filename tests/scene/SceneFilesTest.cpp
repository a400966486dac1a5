/*
 * Checks that a room, stored as an object file, an instance file and the character list files,
 * loads and saves as a whole or not at all. Files are built byte by byte, given to the scene or to
 * the round trip tool, and judged by the resulting lists, the message boxes, the recorded calls
 * and the bytes written back. Reading puts each record at the head of its list and writing starts
 * from the head, so one load and save reverses the order and a second restores it. Message boxes
 * and recorded calls pile up until cleared, so tests clear them between steps.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"
#include "tests/scene/SceneBytes.h"

using namespace testing_support;
using namespace scene_bytes;

namespace {

// Two models, a light, and three instances of which the last names no object (or only the first
// two).
Bytes crateChunk() {
    // One triangle, with 0xFFFF in place of a fourth corner, and one quad, so that both kinds of
    // face pass through loading and saving.
    return modelChunk("crate", {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}},
                      {{{0, 1, 2, 0xFFFF}, 3, 1}, {{0, 1, 2, 3}, 4, 5}});
}
// These constants are built in the order written, and the instances refer to objects by name only.
// Renaming an object here without its instance would turn that instance into one more without an
// object.
const ObjectRecord kCrate{1, crateChunk()};
const ObjectRecord kBarrel{1, triangleModel("barrel")};
const ObjectRecord kLamp{2, lightChunk("lamp")};
const Bytes kCrateInstance = instanceChunk("crate", 512, -1024, 0, 1.5f);
const Bytes kLampInstance = instanceChunk("lamp", -512, 0);
const Bytes kGhostInstance = instanceChunk("ghost", 0, 0);

// The prefix ends in a dot and the extension is appended to it. Loading a room with the ghost
// instance raises a message box, so tests that count boxes for another reason leave it out.
void writeRoom(const std::string& prefix, bool withGhost = true) {
    writeFile(prefix + "e3d", objectFile({kCrate, kBarrel, kLamp}));
    writeFile(prefix + "erm", withGhost ? roomFile({kCrateInstance, kLampInstance, kGhostInstance})
                                        : roomFile({kCrateInstance, kLampInstance}));
}

// Names run from head to tail, which is the reverse of the order in which the records were read.
std::vector<std::string> objectNames(const Cscene& scene) {
    std::vector<std::string> names;
    for (const CsceneObject* o = scene.objects; o; o = o->next) names.emplace_back(o->nameView());
    return names;
}

std::vector<std::string> instanceNames(const Cscene& scene) {
    std::vector<std::string> names;
    for (const CsceneInstance* i = scene.instances; i; i = i->next)
        names.emplace_back(i->object->nameView());
    // The object pointer is followed unchecked, which holds because instances whose object is
    // absent never enter the list.
    return names;
}

// The hooks must outlive the scene, which keeps pointers to them and to their lists, so the scene
// is declared last and destroyed first.
struct SceneFiles : ::testing::Test {
    SceneFiles() {
        hooks.attachTo(scene);
        hooks.addListsTo(scene);
    }

    TempFolder folder;
    platform::ScopedHeadlessUi ui;
    RecordingHooks hooks;
    Cscene scene;

    void expectEmpty() {
        EXPECT_EQ(scene.objects, nullptr);
        EXPECT_EQ(scene.instances, nullptr);
        EXPECT_EQ(scene.current, nullptr);
        // An entry left in the name table would still lead to an object that a refused file had
        // begun to add.
        EXPECT_TRUE(scene.nameHash().empty());
    }
    // Clearing the boxes lets the next call judge only what came after this one. A wrong count
    // leaves this helper, not the calling test, and skips the clearing.
    void expectOneBox(const std::string& text) {
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, text);
        ui.boxes.clear();
    }
};

TEST_F(SceneFiles, RoomLoadsReversedDropsTheMissingObjectAndSavesBack) {
    writeRoom("room.");
    ASSERT_TRUE(scene.loadRoom("room."));
    // The left-out instance is told of, since the next save will not keep it.
    expectOneBox(
        "1 instance de room.erm place un objet absent : elle a \xE9t\xE9 laiss\xE9"
        "e de c\xF4t\xE9 et ne sera pas enregistr\xE9"
        "e.");
    EXPECT_EQ(g_roomName, "room.");
    // The file holds crate, barrel, lamp; each goes to the head as it is read, so lamp ends up
    // first.
    EXPECT_EQ(objectNames(scene), (std::vector<std::string>{"lamp", "barrel", "crate"}));
    EXPECT_EQ(instanceNames(scene), (std::vector<std::string>{"lamp", "crate"}));
    // The head, the instance read last among those kept, becomes the current one.
    EXPECT_EQ(scene.current, scene.instances);

    const auto* crate = static_cast<const CsceneModel*>(scene.findObject("crate"));
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->mesh.faceCount, 2);
    EXPECT_EQ(crate->mesh.faces[1].texture, 4);
    const auto* lamp = static_cast<const CsceneLight*>(scene.findObject("lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->red, 200);
    const CsceneInstance* crateInstance = scene.instances->next;
    EXPECT_EQ(crateInstance->object, crate);
    EXPECT_EQ(crateInstance->on, 0);
    EXPECT_EQ(crateInstance->position, Cvector3(512, 256, -1024));
    EXPECT_EQ(crateInstance->rotation, Cvector3(0, 1.5f, 0));

    // One bar per file, stepped once per record and removed.
    ASSERT_EQ(ui.progress.size(), 2u);
    EXPECT_EQ(ui.progress[0].range, 3);
    // The ghost record is stepped over like the others: three steps, although two instances are
    // kept.
    EXPECT_EQ(ui.progress[1].steps, 3);
    EXPECT_EQ(ui.openProgressBars, 0);

    ASSERT_TRUE(scene.saveRoom("copy."));
    EXPECT_EQ(g_roomName, "copy.");
    // Whole files are compared, so a field lost or altered on the way through the scene shows up,
    // as does a changed order.
    EXPECT_EQ(readFile("copy.e3d"), objectFile({kLamp, kBarrel, kCrate}));
    EXPECT_EQ(readFile("copy.erm"), roomFile({kLampInstance, kCrateInstance}));

    // Each save and load reverses both lists again; the tail before the save becomes current.
    ASSERT_TRUE(scene.loadRoom("copy."));
    EXPECT_EQ(objectNames(scene), (std::vector<std::string>{"crate", "barrel", "lamp"}));
    // The copy holds lamp, then crate, so crate is read last and becomes both head and current
    // instance.
    EXPECT_EQ(scene.current->object, scene.findObject("crate"));
    ASSERT_TRUE(scene.saveRoom("again."));
    EXPECT_EQ(readFile("again.e3d"), objectFile({kCrate, kBarrel, kLamp}));
    EXPECT_EQ(readFile("again.erm"), roomFile({kCrateInstance, kLampInstance}));
}

TEST_F(SceneFiles, RoomSetCallsTheCharacterListsInOrder) {
    writeRoom("room.");
    ASSERT_TRUE(scene.loadRoom("room."));
    // Every file is read before the open room makes way for what was read.
    const std::vector<std::string> load = {
        "read room.mdl", "read room.mbr", "read room.ska", "read room.anb", "reset mdl",
        "reset mbr", "reset ska", "reset anb", "title Modeler", "room mode", "pages models",
        "pages members", "pages skeletons", "pages animations", "leave animation", "redraw 0",
        "redraw 1", "redraw 2", "redraw 3", "adopt mdl", "adopt mbr", "adopt ska", "adopt anb",
        "pages models", "pages members", "pages skeletons", "pages animations", "leave animation",
        "no skeleton", "pose",
        // Every view is drawn again, the Modeler too when another window is active.
        "redraw 0", "redraw 1", "redraw 2", "redraw 3", "title room."};
    // The whole sequence is compared, so an extra or moved call fails. All four reads come before
    // the first reset, and adopt follows the resets, which would otherwise clear what had just
    // been taken over.
    EXPECT_EQ(hooks.calls, load);

    hooks.calls.clear();
    ASSERT_TRUE(scene.saveRoom("out."));
    const std::vector<std::string> save = {"save out.mdl", "save out.mbr", "save out.ska",
                                           "save out.anb", "pose",         "redraw 3",
                                           "title out."};
    // The list files are saved before the pose, the redraw and the title, so the title changes
    // only once the lists have reported success. The object and instance files leave no trace in
    // the calls and are looked for on disk.
    EXPECT_EQ(hooks.calls, save);
    EXPECT_TRUE(fileExists("out.e3d"));
    EXPECT_TRUE(fileExists("out.erm"));
}

TEST_F(SceneFiles, InstancesOfMissingObjectsAreCountedInOneMessage) {
    writeFile("room.e3d", objectFile({kLamp}));
    // With only the lamp in the object file, the crate instance has no object either, which makes
    // two left out, one on each side of the one kept.
    writeFile("room.erm", roomFile({kGhostInstance, kLampInstance, kCrateInstance}));
    ASSERT_TRUE(scene.loadRoom("room."));
    EXPECT_EQ(instanceNames(scene), (std::vector<std::string>{"lamp"}));
    // The text is split before each "es" because a hex escape takes in every hex digit that
    // follows it: \xE9 directly before an e would be read as one longer number.
    expectOneBox(
        "2 instances de room.erm placent des objets absents : elles ont \xE9t\xE9 laiss\xE9"
        "es de c\xF4t\xE9 et ne seront pas enregistr\xE9"
        "es.");
}

TEST_F(SceneFiles, DuplicateNamesBindToTheFirstObjectRead) {
    writeFile("dup.e3d",
              objectFile({{1, triangleModel("twin", 1)}, {1, triangleModel("twin", 2)}}));
    writeFile("dup.erm", roomFile({instanceChunk("twin", 0, 0)}));
    ASSERT_TRUE(scene.loadRoom("dup."));
    EXPECT_EQ(objectNames(scene), (std::vector<std::string>{"twin", "twin"}));
    // The first read lies nearer the tail.
    EXPECT_EQ(scene.findObject("twin"), scene.objects->next);
    EXPECT_EQ(scene.instances->object, scene.objects->next);
}

TEST_F(SceneFiles, ObjectsNamedWhenMadeAreFoundAtOnceAndKeepTheirInstances) {
    scene.newModelInstance({0, 256, 0}, CsceneObject::MODEL, "tree");
    CsceneInstance* rock = scene.newModelInstance({512, 256, 0}, CsceneObject::MODEL, "rock");
    ASSERT_NE(scene.findObject("tree"), nullptr);
    // A second object cannot take a name in use.
    EXPECT_FALSE(scene.nameObject(rock->object, "tree"));
    EXPECT_EQ(rock->object->nameView(), "rock");

    ASSERT_TRUE(scene.saveRoom("made."));
    ASSERT_TRUE(scene.loadRoom("made."));
    // The reload may change the order, so each instance is recognised by its position: x = 0 is
    // the tree, 512 the rock.
    for (const CsceneInstance* i = scene.instances; i; i = i->next)
        EXPECT_EQ(i->object->nameView(), i->position.x == 0 ? "tree" : "rock");
    EXPECT_NE(scene.instances->object, scene.instances->next->object);
}

// The name labels a failing case, and the cause is the number expected at the end of the error
// message.
struct BadFile {
    const char* name;
    Bytes bytes;
    unsigned cause;
};

// The bytes arrive by value, so the caller's good file stays intact for the next case. The
// position must lie inside the file.
Bytes withByte(Bytes bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
}

Bytes cut(Bytes bytes, size_t less) {
    // The amount removed must not exceed the size, since the unsigned subtraction would wrap to a
    // huge length.
    bytes.resize(bytes.size() - less);
    return bytes;
}

std::vector<BadFile> badObjectFiles() {
    const Bytes good = objectFile({kLamp, kBarrel});
    // The record count takes 4 bytes, the lamp's type 4, its chunk 68 and the barrel's type 4, so
    // the barrel's chunk starts at 80.
    const size_t barrelChunk = 4 + 4 + 68 + 4;
    // Tag and version take 8 bytes, the name 48 and the box 24, so the counts start at 160:
    // vertices at 160, faces at 164.
    const size_t barrelCounts = barrelChunk + 8 + 48 + 24;
    // Cause 14 goes with data that ends too early, cause 6 with values that are refused. Numbers
    // are little-endian: byte 1 set to 1 turns the count 2 into 258, and 0x80 in byte 7 of the
    // counts makes the face count negative. A face takes 50 bytes with its corners from byte 36,
    // so the index case makes the last face use vertex 3 where only 0 to 2 exist.
    return {
        {"empty", {}, 14},
        {"negative count", ByteWriter().i32(-1).bytes, 6},
        {"count beyond the file", withByte(good, 1, 1), 14},
        {"huge count", ByteWriter().i32(0x7FFFFFFF).raw(kLamp.chunk).bytes, 14},
        {"unknown type", objectFile({{3, lightChunk("x")}}), 6},
        {"unknown type after a good record", objectFile({kLamp, {0, lightChunk("x")}}), 6},
        {"light stored as a model", objectFile({{1, lightChunk("x")}}), 6},
        {"model stored as a light", objectFile({{2, triangleModel("x")}, kLamp}), 6},
        {"newer chunk version", withByte(good, barrelChunk + 4, 1), 6},
        {"vertex count beyond the file", withByte(good, barrelCounts + 2, 0x10), 14},
        {"negative face count", withByte(good, barrelCounts + 7, 0x80), 6},
        {"face index beyond the vertices", withByte(good, good.size() - 50 + 36, 3), 6},
        {"cut inside a face", cut(good, 5), 14},
    };
}

std::vector<BadFile> badRoomFiles() {
    const Bytes good = roomFile({kLampInstance, kCrateInstance});
    // An instance takes 84 bytes, so 4 + 84 + 1 is the second letter of the second record's tag.
    // That case fails after a good first record, which must then be dropped as well.
    return {
        {"empty", {}, 14},
        {"negative count", ByteWriter().i32(-5).bytes, 6},
        {"huge count", ByteWriter().i32(0x40000000).raw(kLampInstance).bytes, 14},
        {"count beyond the file", withByte(good, 0, 3), 14},
        {"wrong tag", withByte(good, 4 + 84 + 1, 'X'), 6},
        {"newer chunk version", withByte(good, 4 + 4, 1), 6},
        {"cut inside an instance", cut(good, 1), 14},
    };
}

// One scene serves all the cases, so anything a refused file left behind would also disturb the
// next one.
TEST_F(SceneFiles, BadObjectFilesAreRefusedWithNothingHalfRead) {
    for (const BadFile& bad : badObjectFiles()) {
        SCOPED_TRACE(bad.name);
        writeFile("bad.e3d", bad.bytes);
        EXPECT_FALSE(scene.loadObjectFile("bad.e3d"));
        expectOneBox("Error while reading bad.e3d, error = " + std::to_string(bad.cause) + "\n");
        expectEmpty();
        EXPECT_EQ(ui.openProgressBars, 0);
    }
}

TEST_F(SceneFiles, BadRoomFilesAreRefusedWithNothingHalfRead) {
    writeFile("room.e3d", objectFile({kCrate, kLamp}));
    // The objects are loaded first so that both instance names can be found, and a refusal is due
    // to the instance file alone.
    ASSERT_TRUE(scene.loadObjects("room."));
    for (const BadFile& bad : badRoomFiles()) {
        SCOPED_TRACE(bad.name);
        writeFile("bad.erm", bad.bytes);
        EXPECT_FALSE(scene.loadInstanceFile("bad.erm"));
        expectOneBox("Error while reading bad.erm, error = " + std::to_string(bad.cause) + "\n");
        EXPECT_EQ(scene.instances, nullptr);
        // The progress bar has to close on the failing path too, not just after a complete read.
        EXPECT_EQ(ui.openProgressBars, 0);
    }
}

TEST(SceneFilesTool, BadFilesAreRefusedByTheRoundTripTool) {
    TempFolder folder;
    for (const BadFile& bad : badObjectFiles()) {
        writeFile("bad.e3d", bad.bytes);
        EXPECT_EQ(runRoundtrip("e3d", "bad.e3d", "out.e3d"), 1) << bad.name;
        EXPECT_FALSE(fileExists("out.e3d")) << bad.name;
    }
    // The object file is a good one from here on, so a refused room can only come from its
    // instance file.
    writeFile("bad.e3d", objectFile({kLamp}));
    for (const BadFile& bad : badRoomFiles()) {
        writeFile("bad.erm", bad.bytes);
        EXPECT_EQ(runRoundtrip("room", "bad.", "out."), 1) << bad.name;
        EXPECT_FALSE(fileExists("out.erm")) << bad.name;
    }
}

TEST(SceneFilesTool, RoundTripToolReadsAndWritesObjectFilesAndRooms) {
    TempFolder folder;
    writeFile("in.e3d", objectFile({kCrate, kBarrel, kLamp}));
    ASSERT_EQ(runRoundtrip("e3d", "in.e3d", "out.e3d"), 0);
    // The tool's output is reversed, just like a load and save through the scene.
    EXPECT_EQ(readFile("out.e3d"), objectFile({kLamp, kBarrel, kCrate}));

    writeRoom("in.");
    ASSERT_EQ(runRoundtrip("room", "in.", "out."), 0);
    EXPECT_EQ(readFile("out.e3d"), objectFile({kLamp, kBarrel, kCrate}));
    // The ghost instance is dropped by the tool as well, yet it still reports success with 0.
    EXPECT_EQ(readFile("out.erm"), roomFile({kLampInstance, kCrateInstance}));
}

TEST_F(SceneFiles, FailedRoomLoadLeavesTheOpenRoomAsItWas) {
    writeRoom("room.", false);
    ASSERT_TRUE(scene.loadRoom("room."));
    // An object that was never saved tells the open room apart from its files: a load that went
    // wrong and then reread room. would lose it.
    scene.newModelInstance({1024, 256, 0}, CsceneObject::LIGHT, "+new");
    // The object file is good and only the instance file is cut, so the load fails after the new
    // objects have been read. They must still not replace the open ones.
    writeFile("bad.e3d", objectFile({kCrate, kLamp}));
    writeFile("bad.erm", cut(roomFile({kCrateInstance}), 2));
    struct Failure {
        const char* prefix;
        const char* message;
    } failures[] = {
        {"bad.", "Error while reading bad.erm, error = 14\n"},
        {"missing.", "Can't open file missing.e3d, error = 2\n"},
    };
    for (const Failure& failure : failures) {
        hooks.calls.clear();
        EXPECT_FALSE(scene.loadRoom(failure.prefix));
        expectOneBox(failure.message);
        // Nothing was reset, no list was read, the room keeps its name.
        EXPECT_TRUE(hooks.calls.empty()) << failure.prefix;
        EXPECT_EQ(objectNames(scene),
                  (std::vector<std::string>{"+new", "lamp", "barrel", "crate"}));
        EXPECT_EQ(instanceNames(scene), (std::vector<std::string>{"+new", "lamp", "crate"}));
        // Looking up the name as well shows that the name table was kept along with the list.
        EXPECT_EQ(scene.findObject("+new"), scene.objects);
        EXPECT_EQ(g_roomName, "room.");
    }
}

TEST_F(SceneFiles, ARefusedListFileLeavesTheRoomAndIsKeptByItsSaves) {
    writeRoom("room.", false);
    // The hooks' lists hold a reference to this string, so setting it makes the "ska" list refuse
    // its file at the next read and fail at the next save.
    hooks.failingList = "ska";
    ASSERT_TRUE(scene.loadRoom("room."));
    EXPECT_EQ(objectNames(scene), (std::vector<std::string>{"lamp", "barrel", "crate"}));
    EXPECT_EQ(g_roomName, "room.");
    EXPECT_TRUE(scene.roomFiles.keepsRefusedFiles());

    // Saving the room leaves its refused file alone and says so the first time.
    hooks.failingList.clear();
    // Two saves must give a single message between them; the box check after the loop would count
    // a second one.
    for (int save = 0; save < 2; ++save) {
        hooks.calls.clear();
        ASSERT_TRUE(scene.saveRoom("room."));
        EXPECT_FALSE(hooks.called("save room.ska"));
        EXPECT_TRUE(hooks.called("save room.anb"));
    }
    expectOneBox(
        "room.ska n'a pas \xE9t\xE9 enregistr\xE9 : il n'a pas pu \xEAtre lu au chargement de la "
        "room et reste tel qu'il \xE9tait.\n");
    // Another room's file is written; a new room forgets the refusal.
    ASSERT_TRUE(scene.saveRoom("other."));
    EXPECT_TRUE(hooks.called("save other.ska"));
    scene.resetAll();
    EXPECT_FALSE(scene.roomFiles.keepsRefusedFiles());
    hooks.calls.clear();
    // The same prefix as before the reset: the file that was passed over earlier is now written,
    // and no message appears.
    ASSERT_TRUE(scene.saveRoom("room."));
    EXPECT_TRUE(hooks.called("save room.ska"));
    EXPECT_TRUE(ui.boxes.empty());
}

// A save that fails at one file writes none: the object file written before it does not
// replace the old one (or appear), and the room keeps its name.
TEST_F(SceneFiles, FailedSaveStopsAndKeepsTheRoomName) {
    writeRoom("room.", false);
    ASSERT_TRUE(scene.loadRoom("room."));
    // A folder in place of the instance file makes opening it fail, after the object file has been
    // prepared.
    std::filesystem::create_directory("out.erm");
    hooks.calls.clear();
    EXPECT_FALSE(scene.saveRoom("out."));
    expectOneBox("Can't open file out.erm, error = 5\n");
    EXPECT_EQ(g_roomName, "room.");
    // The character lists are not asked to save once an earlier file has failed.
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_FALSE(fileExists("out.e3d"));

    hooks.failingList = "mbr";
    const Bytes objects = readFile("room.e3d");
    // Without the barrel, the objects to be written differ from those on disk, so equal bytes
    // afterwards prove that the old file was not replaced.
    scene.deleteObject(scene.findObject("barrel"));
    EXPECT_FALSE(scene.saveRoom("room."));
    EXPECT_EQ(g_roomName, "room.");
    // "mbr" comes before "ska" in the set, so the save stops before reaching it.
    EXPECT_FALSE(hooks.called("save room.ska"));
    EXPECT_EQ(readFile("room.e3d"), objects);
}

// A room takes whatever names the system takes: a path far past 252 bytes whose file names are
// 255 bytes each is saved and loaded again (a temporary named after such a file must fit too). A
// file name past 255 bytes is refused, saying so, before the scene is touched.
TEST_F(SceneFiles, NamesAsLongAsTheSystemAllows) {
    writeRoom("room.", false);
    ASSERT_TRUE(scene.loadRoom("room."));
    const std::string folderName = folder.file(std::string(200, 'f'));
    std::filesystem::create_directory(folderName);
    // 251 letters, the dot and a three-letter extension make a file name of exactly 255 bytes.
    const std::string longest = folderName + "/" + std::string(251, 'p') + ".";
    ASSERT_GT(longest.size(), 460u);
    ASSERT_TRUE(scene.saveRoom(longest));
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_TRUE(scene.loadRoom(longest));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(objectNames(scene).size(), 3u);
    EXPECT_EQ(g_roomName, longest);
    // Only the set itself is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folderName),
                            std::filesystem::directory_iterator()),
              2);

    // One letter more makes 252 + 1 + 3 = 256 bytes, the first length refused.
    const std::string overlong = std::string(252, 'p') + ".";
    const std::string why =
        "Name too long: 256 bytes, where a file or folder name holds at most 255.\n";
    EXPECT_FALSE(scene.loadRoom(overlong));
    expectOneBox("Can't open file " + overlong + "e3d, error = 3\n" + why);
    EXPECT_EQ(objectNames(scene).size(), 3u);
    EXPECT_EQ(g_roomName, longest);
    // Saving is refused with the same message as loading, and the room keeps the long name it was
    // last loaded under.
    EXPECT_FALSE(scene.saveRoom(overlong));
    expectOneBox("Can't open file " + overlong + "e3d, error = 3\n" + why);
    EXPECT_EQ(g_roomName, longest);
}

}  // namespace
