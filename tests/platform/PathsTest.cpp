#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Paths.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

void makeFile(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeText(path, "x");
}

}  // namespace

TEST(Paths, StoredNamesFindFilesWhateverTheirCase) {
    TempFolder folder;
    makeFile("data/Editor/Lampe.o3d");
    makeFile("data/bankdatabase/emberstroke/k0001_stone.tga");
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"data/Editor/Lampe.o3d", "data/Editor/Lampe.o3d"},    // exists as written
        {"data\\editor\\lampe.o3d", "data/Editor/Lampe.o3d"},  // backslashes, other case
        {"DATA\\BANKDATABASE\\Emberstroke\\K0001_STONE.TGA",
         "data/bankdatabase/emberstroke/k0001_stone.tga"},
        {"DATA\\New\\File.txt", "data/New/File.txt"},      // missing tail kept as given
        {"data\\editor\\New.o3d", "data/Editor/New.o3d"},  // new file in a found folder
    };
    for (const Case& c : cases) EXPECT_EQ(platform::resolvePath(c.name), c.expected) << c.name;
}

TEST(Paths, AmbiguousCaseTakesFirstInByteOrder) {
    TempFolder folder;
    makeFile("foo/a");
    makeFile("Foo/b");
    EXPECT_EQ(platform::resolvePath("FOO\\c"), "Foo/c");
}

TEST(Paths, DrivePathsLandInTheDriveFolder) {
    TempFolder folder;
    ::unsetenv("TARVEL_DRIVE_C");
    EXPECT_EQ(platform::resolvePath("c:\\maurival.err"), folder.path() + "/maurival.err");
    std::filesystem::create_directories(folder.file("drive"));
    ::setenv("TARVEL_DRIVE_C", folder.file("drive").c_str(), 1);
    EXPECT_EQ(platform::resolvePath("C:\\maurival.err"), folder.file("drive") + "/maurival.err");
    ::unsetenv("TARVEL_DRIVE_C");
}

TEST(Paths, MessagesShowNamesWithThisSystemsSeparator) {
    TempFolder folder;
    ::unsetenv("TARVEL_DRIVE_C");
    struct Case {
        std::string name, shown;
    } cases[] = {
        {"data\\editor\\lampe.o3d", "data/editor/lampe.o3d"},
        {"TarvelDump\\figure.o3d", "TarvelDump/figure.o3d"},
        {"/home/user/rooms/demo.erm", "/home/user/rooms/demo.erm"},
        {"rooms/a\\b.erm", "rooms/a/b.erm"},
        {"c:\\vorn\\tarvel\\speech\\tarvel.fsg", folder.path() + "/vorn/tarvel/speech/tarvel.fsg"},
        {"c:\\", folder.path() + "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::displayPath(c.name), c.shown) << c.name;
}

TEST(Paths, FileNamePartTakesEitherSeparator) {
    EXPECT_EQ(platform::fileNamePart("a\\b/c.o3d"), "c.o3d");
    EXPECT_EQ(platform::fileNamePart("a/b\\c.o3d"), "c.o3d");
    EXPECT_EQ(platform::fileNamePart("c.o3d"), "c.o3d");
}

// A path of this system, as a file dialog or a drop gives it, is used as it is: "\" is a
// character of its names and its folders are not looked for in another case. Only a file to be
// read that is not there as written is found in its folder in another case.
TEST(Paths, PathsOfThisSystemAreUsedAsGiven) {
    TempFolder folder;
    makeFile("data/ROOM.E3D");
    writeText("a\\b.erm", "x");
    const std::string root = folder.path();
    struct Case {
        std::string name;
        platform::Access access;
        std::string expected;
    } cases[] = {
        {root + "/a\\b.erm", platform::Access::read, root + "/a\\b.erm"},
        {root + "/a\\new.erm", platform::Access::write, root + "/a\\new.erm"},
        {root + "/data/ROOM.e3d", platform::Access::read, root + "/data/ROOM.E3D"},
        {root + "/data/ROOM.e3d", platform::Access::write, root + "/data/ROOM.e3d"},
        {root + "/DATA/ROOM.E3D", platform::Access::read, root + "/DATA/ROOM.E3D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::resolvePath(c.name, c.access), c.expected) << c.name;
    EXPECT_EQ(platform::displayPath(root + "/a\\b.erm"), root + "/a\\b.erm");
    EXPECT_EQ(platform::fileNamePart(root + "/a\\b.erm"), "a\\b.erm");
    EXPECT_EQ(platform::givenPath("a\\b.erm"), root + "/a\\b.erm");
    EXPECT_EQ(platform::givenPath("/x/a\\b.erm"), "/x/a\\b.erm");
}
