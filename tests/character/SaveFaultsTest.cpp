// Every way the editor saves, under every fault a folder can hold: a save either succeeds or
// shows exactly one message and leaves every file as it was; modes and links are kept, and no
// temporary is left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "character/Anim.h"
#include "character/MemberUpkeep.h"
#include "character/RoomLists.h"
#include "scene/Scene.h"
#include "tests/character/CharacterFixtures.h"
#include "tests/scene/SceneBytes.h"

using namespace character_fixtures;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

enum class Fault {
    none,
    diskFull,
    readOnlyFolder,
    folderInPlace,
    symlink,
    danglingSymlink,
    readOnlyFile,
    privateFile
};

const char* faultName(Fault fault) {
    static const char* names[] = {
        "none",    "disk full",        "read-only folder", "folder in place",
        "symlink", "dangling symlink", "read-only file",   "private file"};
    return names[int(fault)];
}

// What one entry of a folder is: its kind, its permission bits, and its bytes or where it links.
struct Entry {
    char kind;  // 'f' file, 'd' folder, 'l' link
    unsigned mode;
    std::string content;
    friend bool operator==(const Entry&, const Entry&) = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot snapshot(const std::string& folder) {
    Snapshot entries;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string path = item.path().string();
        struct stat st;
        ::lstat(path.c_str(), &st);
        Entry entry{'f', unsigned(st.st_mode & 07777), {}};
        if (S_ISLNK(st.st_mode)) {
            entry.kind = 'l';
            entry.content = fs::read_symlink(path).string();
        } else if (S_ISDIR(st.st_mode)) {
            entry.kind = 'd';
        } else {
            entry.content = readText(path);
        }
        // Named as listed: a link is an entry of its own, not the file it points at.
        entries[item.path().lexically_relative(folder).string()] = entry;
    }
    return entries;
}

// A small file system of its own, mounted over a folder while the object lives, so that a save can
// meet a full disk. Only the superuser may mount one; elsewhere it is not mounted.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        mounted_ = ::mount("tarvel-test", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills the disk with one file until only `room` bytes are free.
    void fill(const std::string& filler, uint64_t room) {
        struct statvfs disk;
        ASSERT_EQ(::statvfs(folder_.c_str(), &disk), 0);
        const uint64_t free = uint64_t(disk.f_bavail) * disk.f_frsize;
        ASSERT_GT(free, room);
        writeText(filler, std::string(size_t(free - room), 'x'));
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// A save the editor makes: the files it writes, the one the fault is put at, and the save.
struct SavePath {
    const char* name;
    std::vector<std::string> files;
    std::string faultAt;
    std::function<bool()> save;
    // Bytes free on the full disk: those written before the fault fit, the one at the fault not.
    uint64_t roomOnFullDisk = 16 << 10;
};

class SaveFaults : public CharacterTest {
protected:
    SaveFaults() {
        addCharacterLists(scene.roomFiles);
        members.install(scene);
        // "well" is small; "hut" is larger than what a full disk leaves.
        CsceneModel* well = scene_bytes::namedModel(scene, "well");
        well->mesh.vertexCount = 3;
        CsceneModel* hut = scene_bytes::namedModel(scene, "hut");
        hut->mesh.resize(3000, 16);
        hut->mesh.vertexCount = 3000;
        for (int i = 0; i < 3000; ++i) hut->mesh.vertices[i] = {float(i), 1, 2};
        // Instances from the head: the well is named first.
        scene.current = scene.newInstance(hut, 512, 0, 0, Cvector3());
        scene.newInstance(well, 0, 0, 0, Cvector3());
        g_anims[0].name.set("walk");
        g_animCount = 1;
    }
    ~SaveFaults() override { members.remove(); }

    std::vector<SavePath> paths() {
        const char* list[] = {"e3d", "erm", "mdl", "mbr", "ska", "anb"};
        std::vector<std::string> room;
        for (const char* suffix : list) room.push_back(std::string("room.") + suffix);
        return {
            {"room", room, "room.mdl", [this] { return scene.saveRoom("room."); }},
            {"object",
             {"hut.o3d"},
             "hut.o3d",
             [this] { return scene.saveCurrentObject("hut.o3d") == 1; }},
            {"ascii object",
             {"hut.asc"},
             "hut.asc",
             [this] { return scene.saveCurrentObject("hut.asc") == 1; },
             0},  // the text names no vertex that no face uses: it is small
            {"placement text",
             {"places.txt", "well.o3d", "hut.o3d"},
             "hut.o3d",
             [this] { return scene.exportPlacementText("places.txt", Cvector3()) == 1; }},
            {"object dump",
             {"TarvelDump/well.o3d", "TarvelDump/hut.o3d"},
             "TarvelDump/hut.o3d",
             [this] { return scene.dumpModels().written == 2; }},
            {"animation",
             {"walk.ani"},
             "walk.ani",
             [] { return g_anims[0].saveAni("walk.ani"); },
             0},
        };
    }

    // Runs one save under one fault in a folder of its own, checking everything the fault
    // allows. The bytes a save writes come from the run without a fault.
    void run(const SavePath& path, Fault fault, std::map<std::string, std::string>& written) {
        SCOPED_TRACE(std::string(path.name) + ", " + faultName(fault));
        const std::string folder =
            fs::absolute(std::string(path.name) + " " + faultName(fault)).string();
        fs::create_directory(folder);
        std::optional<SmallDisk> disk;
        if (fault == Fault::diskFull) {
            disk.emplace(folder);
            if (!disk->mounted()) return;
        }
        fs::current_path(folder);
        fs::create_directory("TarvelDump");
        fs::create_directory("elsewhere");
        // Every file of the set is there before, with bytes of its own.
        for (const std::string& file : path.files) writeText(file, "old " + file);
        const std::string fault_ = path.faultAt;
        const std::string linked = "elsewhere/" + fs::path(fault_).filename().string();
        const std::string faultFolder = fs::path(fault_).parent_path().string();
        switch (fault) {
            case Fault::readOnlyFolder:
                fs::permissions(faultFolder.empty() ? "." : faultFolder, fs::perms(0555));
                break;
            case Fault::folderInPlace:
                fs::remove(fault_);
                fs::create_directory(fault_);
                break;
            case Fault::symlink:
                writeText(linked, "old linked");
                ::chmod(linked.c_str(), 0640);
                [[fallthrough]];
            case Fault::danglingSymlink:
                fs::remove(fault_);
                fs::create_symlink(fs::relative(linked, faultFolder.empty() ? "." : faultFolder),
                                   fault_);
                break;
            case Fault::readOnlyFile:
                ::chmod(fault_.c_str(), 0444);
                break;
            case Fault::privateFile:
                ::chmod(fault_.c_str(), 0600);
                break;
            default:
                break;
        }
        if (fault == Fault::diskFull) disk->fill("filler", path.roomOnFullDisk);
        const Snapshot before = snapshot(".");

        ui.boxes.clear();
        const bool saved = path.save();
        const Snapshot after = snapshot(".");
        fs::permissions(".", fs::perms(0755));
        fs::permissions("TarvelDump", fs::perms(0755));
        fs::current_path(fs::path(folder).parent_path());

        const bool fails = fault == Fault::diskFull || fault == Fault::readOnlyFolder ||
                           fault == Fault::folderInPlace || fault == Fault::readOnlyFile;
        EXPECT_EQ(saved, !fails);
        if (fails) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            const std::string& text = ui.boxes[0].text;
            const char* cause = fault == Fault::diskFull ? ", error = 13\n" : ", error = 5\n";
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), strlen(cause))), cause)
                << text;
            // Every file as it was, modes too, and nothing beside them.
            EXPECT_EQ(after, before);
            return;
        }
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes[0].text;
        // Every file of the set is new, where a link was the file it points at; nothing else
        // changed and nothing was left beside them.
        Snapshot expected = before;
        for (const std::string& file : path.files) {
            const bool linkedHere =
                file == fault_ && (fault == Fault::symlink || fault == Fault::danglingSymlink);
            const std::string target = linkedHere ? linked : file;
            if (fault == Fault::none) written[file] = after.at(target).content;
            Entry& entry = expected[target];
            entry.kind = 'f';
            entry.content = written[file];
            if (!before.count(target)) entry.mode = after.count(target) ? after.at(target).mode : 0;
        }
        EXPECT_EQ(after, expected);
        if (fault == Fault::privateFile) {
            EXPECT_EQ(after.at(fault_).mode, 0600u);
        }
        if (fault == Fault::symlink) {
            EXPECT_EQ(after.at(linked).mode, 0640u);
        }
    }

    Cscene scene;
    CmemberUpkeep members;
};

TEST_F(SaveFaults, EverySavePathUnderEveryFault) {
    for (const SavePath& path : paths()) {
        std::map<std::string, std::string> written;
        for (Fault fault :
             {Fault::none, Fault::readOnlyFolder, Fault::folderInPlace, Fault::symlink,
              Fault::danglingSymlink, Fault::readOnlyFile, Fault::privateFile})
            run(path, fault, written);
    }
}

TEST_F(SaveFaults, EverySavePathOnAFullDisk) {
    fs::create_directory("probe");
    if (!SmallDisk("probe").mounted()) GTEST_SKIP() << "mounting a small disk needs the superuser";
    for (const SavePath& path : paths()) {
        std::map<std::string, std::string> written;
        run(path, Fault::diskFull, written);
    }
}

}  // namespace
