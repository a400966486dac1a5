#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "character/RoomLists.h"
#include "editor/FileCommands.h"
#include "platform/HeadlessUi.h"
#include "scene/Scene.h"
#include "tests/scene/SceneBytes.h"

using namespace testing_support;
using namespace scene_bytes;

namespace {

const char* const kRoomSet[] = {"e3d", "erm", "mdl", "mbr", "ska", "anb"};

// A room of one object, placed once, with empty character lists.
void writeRoom(const std::string& prefix, const std::string& object) {
    writeFile(prefix + "e3d", objectFile({{CsceneObject::MODEL, triangleModel(object)}}));
    writeFile(prefix + "erm", roomFile({instanceChunk(object, 0, 0)}));
    for (const char* list : {"mdl", "mbr", "ska", "anb"})
        writeFile(prefix + list, ByteWriter().u16(1).i32(0).bytes);
}

// Every file of the application folder with its bytes.
std::map<std::string, Bytes> filesIn(const std::string& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

struct FileDialogs : ::testing::Test {
    FileDialogs() {
        addCharacterLists(g_scene.roomFiles);
        g_lastDir = folder.path();
        std::filesystem::create_directory(folder.file("elsewhere"));
        std::filesystem::create_directory(folder.file("other"));
        writeRoom(folder.file("room."), "home");
        writeRoom(folder.file("elsewhere/room."), "away");
    }
    ~FileDialogs() override {
        g_scene.resetAll();
        g_roomName.clear();
        g_lastDir.clear();
    }

    TempFolder folder;
    platform::ScopedHeadlessUi ui;
};

// The workers get the whole chosen path: a room is read from, and written to, the folder chosen
// in the dialog, and the application folder's own room of the same name is never touched.
TEST_F(FileDialogs, TheWorkersGetTheWholeChosenPath) {
    const std::map<std::string, Bytes> applicationFolder = filesIn(folder.path());
    const std::string elsewhere = folder.file("elsewhere");
    const std::string other = folder.file("other");
    enum Command { load, saveAs, save };
    struct Step {
        Command command;
        std::optional<std::string> chosen;  // the dialog's answer; none: cancelled
        const char* roomName;               // relative to the temporary folder
        const char* lastDir;
    } steps[] = {
        {load, elsewhere + "/room.erm", "elsewhere/room.", "elsewhere"},
        {saveAs, other + "/copy.erm", "other/copy.", "other"},
        {load, std::nullopt, "other/copy.", "other"},
        {saveAs, std::nullopt, "other/copy.", "other"},
        {save, std::nullopt, "other/copy.", "other"},
        {saveAs, elsewhere + "/room.erm", "elsewhere/room.", "elsewhere"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.roomName);
        ui.fileNames.clear();
        if (step.command != save) ui.fileNames.push_back(step.chosen);
        switch (step.command) {
            case load:
                loadRoomWithDialog();
                break;
            case saveAs:
                saveRoomWithDialog();
                break;
            case save:
                saveRoom();
                break;
        }
        EXPECT_TRUE(ui.fileNames.empty());  // a save with a name asks for none
        EXPECT_EQ(g_roomName, folder.file(step.roomName));
        EXPECT_EQ(g_lastDir, folder.file(step.lastDir));
        // The room read from elsewhere is the one open, wherever it is saved.
        EXPECT_NE(g_scene.findObject("away"), nullptr);
        EXPECT_EQ(g_scene.findObject("home"), nullptr);
    }
    for (const char* suffix : kRoomSet) {
        EXPECT_TRUE(fileExists(other + "/copy." + suffix)) << suffix;
        EXPECT_EQ(readFile(other + "/copy." + suffix), readFile(elsewhere + "/room." + suffix))
            << suffix;
    }
    EXPECT_EQ(filesIn(folder.path()), applicationFolder);
    EXPECT_TRUE(ui.boxes.empty());
}

// A name is used as the user gave it: "\" is a character of the file's name, not a folder, and a
// name as long as the system takes (255 bytes) is saved and loaded like any other.
TEST_F(FileDialogs, ChosenNamesAreUsedAsGiven) {
    ui.fileNames = {folder.file("room.erm")};
    loadRoomWithDialog();
    std::filesystem::create_directory(folder.file("a"));
    for (const std::string& name : {std::string("a\\b"), std::string(251, 'n')}) {
        SCOPED_TRACE(name.substr(0, 8));
        ui.fileNames = {folder.file(name + ".erm")};
        saveRoomWithDialog();
        EXPECT_TRUE(ui.boxes.empty());
        for (const char* suffix : kRoomSet)
            EXPECT_EQ(readFile(folder.file(name + "." + suffix)),
                      readFile(folder.file("room.") + suffix))
                << suffix;
        g_scene.resetAll();
        ui.fileNames = {folder.file(name + ".erm")};
        loadRoomWithDialog();
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_EQ(g_roomName, folder.file(name + "."));
        EXPECT_NE(g_scene.findObject("home"), nullptr);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("a")));
}

}  // namespace

// One dialog for every kind of file: its filter, the extension a typed name takes, the folder
// it opens in with the proposed name; OK remembers the folder, Cancel changes nothing.
TEST(FileDialog, EveryKindOpensInTheLastFolderWithItsFilter) {
    platform::ScopedHeadlessUi ui;
    g_lastDir = "/start";
    struct Case {
        FileDialogKind kind;
        bool save;
        const char* proposal;
        const char* filter;
        const char* extension;
        const char* start;
    } cases[] = {
        {FileDialogKind::room, false, "", "Fichiers Room(*.erm)", "", "/start"},
        {FileDialogKind::room, true, "", "Fichiers Room(*.erm)", "erm", "/start"},
        {FileDialogKind::object, true, "chair",
         "Fichiers Objet(*.o3d);;Fichiers 3ds(*.asc);;"
         "Fichiers 3df(*.3df);;Fichiers Map 3df(*.map)",
         "o3d", "/start/chair"},
        {FileDialogKind::text, true, "", "Fichiers Texts(*.txt)", "txt", "/start"},
        {FileDialogKind::skeleton, true, "biped", "Fichiers Skel(*.skl)", "skl", "/start/biped"},
        {FileDialogKind::anim, false, "", "Fichiers Anim(*.ani)", "", "/start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ui.fileDialogs.clear();
        ui.fileNames = {std::nullopt};
        EXPECT_EQ(chooseFile(c.kind, c.save, c.proposal), std::nullopt);
        EXPECT_EQ(g_lastDir, "/start");
        ASSERT_EQ(ui.fileDialogs.size(), 1u);
        const auto& shown = ui.fileDialogs[0];
        EXPECT_EQ(shown.save, c.save);
        EXPECT_EQ(shown.filter, c.filter);
        EXPECT_EQ(shown.defaultExtension, c.extension);
        EXPECT_EQ(shown.start, c.start);
    }
    ui.fileNames = {"/elsewhere/deep/x.ani"};
    EXPECT_EQ(chooseFile(FileDialogKind::anim, false), "/elsewhere/deep/x.ani");
    EXPECT_EQ(g_lastDir, "/elsewhere/deep");
    g_lastDir.clear();

    for (const auto& [path, prefix] :
         {std::pair{"/a/room.erm", "/a/room."}, std::pair{"/a.b/room", "/a.b/room."},
          std::pair{"/a/room.v2.ERM", "/a/room.v2."}})
        EXPECT_EQ(roomPrefix(path), prefix);
}
