#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "character/Anim.h"
#include "character/MemberList.h"
#include "character/MemberUpkeep.h"
#include "character/RoomLists.h"
#include "scene/Scene.h"
#include "tests/character/CharacterFixtures.h"
#include "tests/scene/SceneBytes.h"

using namespace character_fixtures;
using namespace testing_support;

namespace {

// A member over the room's "body": its first three vertices, the triangle they make, and the
// second triangle, which has one corner outside, as a boundary face. What a build makes again.
Bytes bodyMemberFile() {
    ByteWriter w;
    w.u16(1).i32(1);
    memberHead(w, 2, "hand", "body", 3, 1);  // pivot (1, 2, 3)
    vector3(w, -1, -2, -3);
    vector3(w, 9, -2, -3);
    vector3(w, -1, 8, -3);
    face(w, {0, 1, 2, kNoCorner});
    w.i32(0).i32(1).i32(2);
    w.i32(1);
    face(w, {1, kOutsideCorner, 2, kNoCorner});
    w.u16(1).u16(1).u16(3).u16(2).u16(0);
    vector3(w, 7, 8, 9);
    return vector3(w, -1, -2, -3).bytes;
}

// A bank of one animation without tracks or keys, as the writer writes it back.
Bytes animationBankFile() {
    ByteWriter w;
    w.u16(1).i32(1);
    w.u16(3).text("walk", 64).text("walker", 64).text("legs", 64);
    w.i32(3000).i32(0).i32(0).i32(50).i32(0).i32(0);
    return w.i32(-1).i32(-1).i32(-1).i32(-1).bytes;
}

void writeRoom(const std::string& prefix) {
    using namespace scene_bytes;
    writeFile(
        prefix + "e3d",
        objectFile({{CsceneObject::MODEL,
                     modelChunk("body", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}},
                                {{{0, 1, 2, kNoCorner}, 7, 5}, {{1, 3, 2, kNoCorner}, 7, 5}})}}));
    writeFile(prefix + "erm", roomFile({instanceChunk("body", 0, 0)}));
    writeFile(prefix + "mdl", modelFile());
    writeFile(prefix + "mbr", bodyMemberFile());
    writeFile(prefix + "ska", skelDefFile());
    writeFile(prefix + "anb", animationBankFile());
}

const char* const kLists[] = {"mdl", "mbr", "ska", "anb"};

class RoomLists : public CharacterTest {
protected:
    RoomLists() {
        addCharacterLists(scene.roomFiles);
        members.install(scene);
    }
    ~RoomLists() override {
        members.remove();
        clearLists();
    }
    // Every file of a room set, by suffix.
    static std::map<std::string, Bytes> roomBytes(const std::string& prefix) {
        std::map<std::string, Bytes> files;
        for (const char* suffix : {"e3d", "erm", "mdl", "mbr", "ska", "anb"})
            files[suffix] = readFile(prefix + suffix);
        return files;
    }
    Cscene scene;
    CmemberUpkeep members;
};

TEST_F(RoomLists, ARoomCarriesItsCharacterListsAndMembersFindTheirModel) {
    writeRoom("in.");
    ASSERT_TRUE(scene.loadRoom("in."));
    EXPECT_EQ(g_models.count(), 2);
    EXPECT_EQ(g_skelDefs.count(), 2);
    ASSERT_EQ(g_members.count(), 1);
    EXPECT_EQ(g_memberCounter, 1);
    EXPECT_EQ(g_members.at(0).sourceModel, scene.findObject("body"));
    EXPECT_EQ(g_animCount, 1);
    EXPECT_EQ(g_anims[0].name.view(), "walk");

    // Saving rebuilds the member from the model's mesh: the same bytes.
    ASSERT_TRUE(scene.saveRoom("out."));
    for (const char* list : kLists)
        EXPECT_EQ(readFile(std::string("out.") + list), readFile(std::string("in.") + list))
            << list;
    EXPECT_TRUE(ui.boxes.empty());

    scene.resetAll();
    EXPECT_EQ(g_models.count() + g_skelDefs.count() + g_members.count() + g_animCount, 0);
}

TEST_F(RoomLists, ARoomWithoutListsLoadsAndSavesEmptyOnes) {
    writeRoom("in.");
    for (const char* list : kLists) std::remove((std::string("in.") + list).c_str());
    createModel("left from before");
    ASSERT_TRUE(scene.loadRoom("in."));
    EXPECT_EQ(g_models.count(), 0);
    ASSERT_TRUE(scene.saveRoom("out."));
    for (const char* list : kLists)
        EXPECT_EQ(readFile(std::string("out.") + list), ByteWriter().u16(1).i32(0).bytes) << list;
}

TEST_F(RoomLists, MeshEditingAndObjectDeletionReachTheMembersThroughTheirWatchers) {
    writeRoom("in.");
    ASSERT_TRUE(scene.loadRoom("in."));
    auto* body = static_cast<CsceneModel*>(scene.findObject("body"));
    Cmember& hand = g_members.at(0);

    scene.meshEditWatcher().undoSaved(*body);
    scene.meshEditWatcher().vertexDeleted(*body, 1);
    EXPECT_EQ(hand.indices, (std::vector<int32_t>{0, 1}));
    scene.meshEditWatcher().undoSwapped(*body);
    EXPECT_EQ(hand.indices, (std::vector<int32_t>{0, 1, 2}));
    scene.meshEditWatcher().undoDropped(*body);
    EXPECT_TRUE(hand.savedIndices.empty());

    scene.deleteObject(body);
    EXPECT_EQ(hand.sourceModel, nullptr);
}

TEST_F(RoomLists, ARoomThatCannotBeReadLeavesTheOpenRoomWithItsUnsavedChanges) {
    writeRoom("in.");
    ASSERT_TRUE(scene.loadRoom("in."));
    // Unsaved changes: a new instance and a new model. What the open room holds is what it
    // saves, before the failed loads and after them.
    scene.newModelInstance({512, 256, 0}, CsceneObject::MODEL, "stool");
    createModel("new model");
    ASSERT_TRUE(scene.saveRoom("before."));
    g_roomName = "in.";

    writeRoom("bad.");
    const Bytes erm = readFile("bad.erm");
    writeFile("bad.erm", Bytes(erm.begin(), erm.end() - 10));
    writeRoom("refused.");
    writeFile("refused.e3d", ByteWriter().i32(1).i32(7).zeros(100).bytes);  // an unknown type
    struct Failure {
        const char* prefix;
        const char* message;
    } failures[] = {
        {"bad.", "Error while reading bad.erm, error = 14\n"},
        {"refused.", "Error while reading refused.e3d, error = 6\n"},
        {"missing.", "Can't open file missing.e3d, error = 2\n"},
    };
    for (const Failure& failure : failures) {
        ui.boxes.clear();
        EXPECT_FALSE(scene.loadRoom(failure.prefix));
        ASSERT_EQ(ui.boxes.size(), 1u) << failure.prefix;
        EXPECT_EQ(ui.boxes[0].text, failure.message);
        EXPECT_EQ(g_roomName, "in.") << failure.prefix;
        ASSERT_TRUE(scene.saveRoom("after."));
        EXPECT_EQ(roomBytes("after."), roomBytes("before.")) << failure.prefix;
        g_roomName = "in.";
    }
}

TEST_F(RoomLists, ARefusedListLeavesTheRoomAndItsFileAlone) {
    // A model list cut short, and a bank whose animation has no key slots.
    struct Refused {
        const char* suffix;
        Bytes bytes;
    } refused[] = {
        {"mdl",
         [] {
             Bytes whole = modelFile();
             return Bytes(whole.begin(), whole.begin() + 100);
         }()},
        {"anb", ByteWriter().u16(1).i32(1).u16(3).text("walk", 64).zeros(300).bytes},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.suffix);
        writeRoom("in.");
        writeFile(std::string("in.") + r.suffix, r.bytes);
        ui.boxes.clear();
        ASSERT_TRUE(scene.loadRoom("in."));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text.rfind(std::string("Error while reading in.") + r.suffix, 0), 0u);
        // The objects, the instances and the readable lists are there.
        EXPECT_NE(scene.findObject("body"), nullptr);
        EXPECT_NE(scene.instances, nullptr);
        EXPECT_EQ(g_skelDefs.count(), 2);
        EXPECT_EQ(g_members.count(), 1);
        EXPECT_EQ(g_roomName, "in.");

        const std::map<std::string, Bytes> loaded = roomBytes("in.");
        ASSERT_TRUE(scene.saveRoom("in."));
        ASSERT_TRUE(scene.saveRoom("in."));
        EXPECT_EQ(roomBytes("in."), loaded);
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[1].text, std::string("in.") + r.suffix +
                                        " n'a pas \xE9t\xE9 enregistr\xE9 : il n'a pas pu "
                                        "\xEAtre lu au chargement de la room et reste tel "
                                        "qu'il \xE9tait.\n");
    }
}

// A list whose file was refused at load and which then gets work of its own: every save asks
// whether that work is to replace the unreadable file. No keeps the file and says so each time;
// Yes writes the list, and later saves are silent.
TEST_F(RoomLists, NewWorkInARefusedListIsNeverLeftUnsavedWithoutAWord) {
    struct NewWork {
        const char* suffix;
        void (*add)();
        int (*count)();
    } lists[] = {
        {"mdl", [] { createModel("new"); }, [] { return int(g_models.count()); }},
        {"mbr",
         [] {
             auto member = std::make_unique<Cmember>();
             member->name.set("new");
             appendMember(std::move(member));
         },
         [] { return int(g_members.count()); }},
        {"ska", [] { createSkelDef("new", "arm"); }, [] { return int(g_skelDefs.count()); }},
        {"anb", [] { g_anims[g_animCount++].name.set("new"); }, [] { return int(g_animCount); }},
    };
    for (const NewWork& list : lists) {
        SCOPED_TRACE(list.suffix);
        const std::string file = std::string("in.") + list.suffix;
        writeRoom("in.");
        const Bytes whole = readFile(file);
        const Bytes cut(whole.begin(), whole.begin() + 10);
        writeFile(file, cut);
        ASSERT_TRUE(scene.loadRoom("in."));
        ASSERT_EQ(list.count(), 0);
        list.add();

        const std::string question = file +
                                     " n'a pas pu \xEAtre lu au chargement de la room et reste "
                                     "tel qu'il \xE9tait : la liste ouverte n'y est pas.\n\n"
                                     "Remplacer ce fichier par la liste ouverte ? Avec Non, la "
                                     "liste n'est pas enregistr\xE9"
                                     "e.";
        for (platform::Answer answer :
             {platform::Answer::no, platform::Answer::no, platform::Answer::yes}) {
            ui.boxes.clear();
            ui.answers = {answer};
            ASSERT_TRUE(scene.saveRoom("in."));
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, question);
            EXPECT_EQ(ui.boxes[0].buttons, platform::Buttons::yesNo);
            if (answer == platform::Answer::no) {
                EXPECT_EQ(readFile(file), cut);
            }
        }
        // Replaced: the file holds the new work, and the refusal is forgotten.
        ui.boxes.clear();
        ASSERT_TRUE(scene.saveRoom("in."));
        EXPECT_TRUE(ui.boxes.empty());
        ASSERT_TRUE(scene.loadRoom("in."));
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(list.count(), 1);
        clearLists();
    }
}

// Every entry of the working folder: a file by its bytes, a folder by a mark.
std::map<std::string, Bytes> folderContents() {
    std::map<std::string, Bytes> contents;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        contents[name] = entry.is_directory() ? Bytes{'/'} : readFile(name);
    }
    return contents;
}

// A save that fails at one of the room's files replaces none of them: the object and room files
// written before the failing list stay temporaries and go. Every file keeps its bytes, nothing is
// left beside them, and the room keeps its name.
TEST_F(RoomLists, AFailedSaveLeavesEveryFileOfTheRoomAsItWas) {
    struct Failure {
        const char* what;
        bool folderForModels;  // else files may not grow past 4 KiB
        const char* message;   // how it begins
    } failures[] = {
        {"a folder in the model list's place", true, "Can't open file in.mdl, error = 5\n"},
        // The object and room files fit in 4 KiB, the models do not.
        {"a full disk at the model list", false, "Error while saving in.mdl, error = "},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        writeRoom("in.");
        ASSERT_TRUE(scene.loadRoom("in."));
        // Unsaved changes in every file up to the models.
        scene.newModelInstance({512, 256, 0}, CsceneObject::MODEL, "stool");
        for (int i = 0; i < 100; ++i) createModel("model " + std::to_string(i));
        if (failure.folderForModels) {
            std::filesystem::remove("in.mdl");
            std::filesystem::create_directory("in.mdl");
        }
        const std::map<std::string, Bytes> before = folderContents();
        ui.boxes.clear();
        std::optional<FileSizeLimit> fullDisk;
        if (!failure.folderForModels) fullDisk.emplace(4096);
        EXPECT_FALSE(scene.saveRoom("in."));
        fullDisk.reset();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text.rfind(failure.message, 0), 0u) << ui.boxes[0].text;
        EXPECT_EQ(folderContents(), before);
        EXPECT_EQ(g_roomName, "in.");
        std::filesystem::remove("in.mdl");
    }
}

TEST_F(RoomLists, RoundtripToolCopiesTheListsAndRefusesARoomWithAHostileOne) {
    writeRoom("in.");
    ASSERT_EQ(runRoundtrip("room", "in.", "out."), 0);
    for (const char* list : kLists)
        EXPECT_EQ(readFile(std::string("out.") + list), readFile(std::string("in.") + list))
            << list;

    struct Hostile {
        const char* list;
        Bytes bytes;
    };
    ByteWriter loop;
    loop.u16(1).i32(1).u16(1).i32(1).text("m", 64);
    node(loop, "a", "a");
    const Hostile hostile[] = {
        {"mdl", loop.bytes},
        {"mbr",
         [] {
             ByteWriter w;
             w.u16(1).i32(1);
             return memberHead(w, 2, "m", "body", 0x7FFFFFFF, 0).bytes;
         }()},
        {"ska", ByteWriter().u16(1).i32(-1).bytes},
        {"anb", ByteWriter().u16(1).i32(2).zeros(400).bytes},
    };
    for (const Hostile& h : hostile) {
        writeRoom("bad.");
        writeFile(std::string("bad.") + h.list, h.bytes);
        EXPECT_EQ(runRoundtrip("room", "bad.", "worse."), 1) << h.list;
        EXPECT_FALSE(fileExists("worse.e3d")) << h.list;
    }
}

}  // namespace
