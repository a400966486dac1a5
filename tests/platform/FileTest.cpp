#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/DiskSync.h"
#include "platform/File.h"
#include "platform/PendingFiles.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;
using platform::File;
using platform::FileCause;
using platform::FileException;
using platform::PendingFiles;

namespace {

unsigned causeOf(void (*action)(File&), File& file) {
    try {
        action(file);
    } catch (const FileException& e) {
        return e.cause;
    }
    return 0;
}

// Writes the text as the file into pending, under its own name.
void writePending(PendingFiles& pending, const std::string& name, const std::string& text) {
    File file;
    ASSERT_TRUE(file.open(name, File::Mode::createWrite));
    file.write(text.data(), text.size());
    file.closeInto(pending, name);
}

std::set<std::string> namesInFolder() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

TEST(File, OpenFailuresCarryTheirCause) {
    TempFolder folder;
    std::filesystem::create_directory("folder");
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    writeText("plain", "x");
    struct Case {
        const char* name;
        File::Mode mode;
        FileCause cause;
    } cases[] = {
        {"missing", File::Mode::read, FileCause::fileNotFound},
        // Only regular files are read: the rest is refused at once, a pipe without a writer
        // too.
        {"folder", File::Mode::read, FileCause::invalidFile},
        {"/dev/zero", File::Mode::read, FileCause::invalidFile},
        {"pipe", File::Mode::read, FileCause::invalidFile},
        {"folder", File::Mode::createWrite, FileCause::accessDenied},
        {"missing/x", File::Mode::createWrite, FileCause::fileNotFound},
        {"plain/x", File::Mode::read, FileCause::badPath},
    };
    for (const Case& c : cases) {
        File file;
        FileException error;
        EXPECT_FALSE(file.open(c.name, c.mode, &error)) << c.name;
        EXPECT_EQ(error.cause, static_cast<unsigned>(c.cause)) << c.name;
    }
}

TEST(File, ShortReadsThrowEndOfFile) {
    TempFolder folder;
    writeFile("three", {1, 2, 3});
    File file;
    ASSERT_TRUE(file.open("three", File::Mode::read));
    EXPECT_EQ(file.readU16(), 0x0201);
    EXPECT_EQ(file.remaining(), 1);
    EXPECT_EQ(causeOf([](File& f) { f.readU32(); }, file), 14u);
}

TEST(File, RequireRecordsRefusesNegativeAndOversizedCounts) {
    TempFolder folder;
    writeFile("ten", Bytes(10, 0));
    File file;
    ASSERT_TRUE(file.open("ten", File::Mode::read));
    EXPECT_NO_THROW(file.requireRecords(5, 2));
    EXPECT_EQ(causeOf([](File& f) { f.requireRecords(-1, 2); }, file), 6u);
    EXPECT_EQ(causeOf([](File& f) { f.requireRecords(6, 2); }, file), 14u);
    EXPECT_EQ(causeOf([](File& f) { f.requireRecords(INT64_MAX, 50); }, file), 14u);
}

TEST(File, WrittenFileReplacesTargetOnlyWhenClosed) {
    TempFolder folder;
    writeText("target", "old");
    {
        File file;
        ASSERT_TRUE(file.open("target", File::Mode::createWrite));
        file.writeU32(0x64636261);
        EXPECT_EQ(readText("target"), "old");
        file.close();
    }
    EXPECT_EQ(readText("target"), "abcd");
    {
        File file;
        ASSERT_TRUE(file.open("target", File::Mode::createWrite));
        file.writeU32(0);
        // Never closed: discarded.
    }
    EXPECT_EQ(readText("target"), "abcd");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

// A new file takes the usual mode, 0666 less the umask; a file written over keeps its mode; a
// link is written through, to the file it points at, even one that is not there yet.
TEST(File, WrittenFilesKeepTheirModeAndTheirLinks) {
    TempFolder folder;
    const mode_t previousMask = ::umask(027);
    struct Case {
        const char* name;
        int modeBefore;  // -1: no file before
        unsigned modeAfter;
    } cases[] = {{"new", -1, 0640},
                 {"private", 0600, 0600},
                 {"program", 0755, 0755},
                 {"shared", 0666, 0666}};
    for (const Case& c : cases) {
        if (c.modeBefore >= 0) {
            writeText(c.name, "old");
            ::chmod(c.name, mode_t(c.modeBefore));
        }
        File file;
        ASSERT_TRUE(file.open(c.name, File::Mode::createWrite)) << c.name;
        file.write("new", 3);
        file.close();
        struct stat st;
        ASSERT_EQ(::stat(c.name, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.modeAfter) << c.name;
        EXPECT_EQ(readText(c.name), "new") << c.name;
    }
    ::umask(previousMask);

    std::filesystem::create_directory("real");
    std::filesystem::create_symlink("real/there", "link");
    std::filesystem::create_symlink("link", "linkToLink");
    for (const char* name : {"linkToLink", "link"}) {
        File file;
        ASSERT_TRUE(file.open(name, File::Mode::createWrite)) << name;
        file.write(name, std::strlen(name));
        file.close();
        EXPECT_TRUE(std::filesystem::is_symlink(name)) << name;
        EXPECT_EQ(readText("real/there"), name);
    }
    EXPECT_EQ(namesInFolder(), (std::set<std::string>{"link", "linkToLink", "new", "private",
                                                      "program", "real", "shared"}));
}

TEST(File, FieldsRoundTripThroughAFileLargerThanOneBuffer) {
    TempFolder folder;
    constexpr int kCount = 100000;  // 700 KB
    {
        File file;
        ASSERT_TRUE(file.open("fields", File::Mode::createWrite));
        for (int k = 0; k < kCount; ++k) {
            file.writeU8(uint8_t(k));
            file.writeI16(int16_t(-k));
            file.writeF32(float(k) * 0.5f);
        }
        EXPECT_EQ(file.length(), 7 * kCount);
        file.close();
    }
    File file;
    ASSERT_TRUE(file.open("fields", File::Mode::read));
    ASSERT_EQ(file.length(), 7 * kCount);
    for (int k = 0; k < kCount; ++k) {
        ASSERT_EQ(file.readU8(), uint8_t(k));
        ASSERT_EQ(file.readI16(), int16_t(-k));
        ASSERT_EQ(file.readF32(), float(k) * 0.5f);
    }
    uint8_t byte;
    EXPECT_EQ(file.readSome(&byte, 1), 0u);
}

TEST(File, SeeksWorkAsOnDisk) {
    TempFolder folder;
    {
        File file;
        ASSERT_TRUE(file.open("gap", File::Mode::createWrite));
        file.writeU16(0x0201);
        file.seek(4);  // past the end: the gap reads as zeros
        file.writeU8(5);
        file.seek(0);
        file.writeU8(9);  // overwrites, the length stays
        EXPECT_EQ(file.length(), 5);
        EXPECT_EQ(causeOf([](File& f) { f.seek(-1); }, file), 9u);
        file.close();
    }
    EXPECT_EQ(readFile("gap"), (Bytes{9, 2, 0, 0, 5}));
    File file;
    ASSERT_TRUE(file.open("gap", File::Mode::read));
    file.seek(-2, File::Origin::end);
    EXPECT_EQ(file.readU16(), 0x0500);
    file.seek(10);
    EXPECT_EQ(file.remaining(), -5);
    EXPECT_EQ(causeOf([](File& f) { f.readU8(); }, file), 14u);
    file.seek(1);
    EXPECT_EQ(file.readU8(), 2);
    EXPECT_EQ(causeOf([](File& f) { f.writeU8(0); }, file), 5u);
}

// Files written into pending replace their targets only together: dropped before the commit,
// they leave every target as it was and nothing beside them.
TEST(PendingFiles, TargetsAreReplacedTogetherOrNotAtAll) {
    TempFolder folder;
    writeText("a", "old a");
    for (bool commit : {false, true}) {
        PendingFiles pending;
        writePending(pending, "a", "new a");
        writePending(pending, "b", "new b");
        EXPECT_EQ(readText("a"), "old a");
        EXPECT_FALSE(fileExists("b"));
        if (!commit) continue;
        std::string failed;
        FileException error;
        ASSERT_TRUE(pending.commit(failed, error));
        EXPECT_TRUE(pending.empty());
    }
    EXPECT_EQ(readText("a"), "new a");
    EXPECT_EQ(readText("b"), "new b");
    EXPECT_EQ(namesInFolder(), (std::set<std::string>{"a", "b"}));
}

// A target that cannot be replaced at the commit (a folder was made in its place since it was
// written): the targets replaced before it get their previous files back, a target that had none
// goes again, those after it are not touched, and no temporary is left.
TEST(PendingFiles, ARenameThatFailsGivesTheEarlierTargetsTheirFilesBack) {
    TempFolder folder;
    writeText("kept", "old kept");
    writeText("after", "old after");
    PendingFiles pending;
    for (const char* name : {"kept", "new", "blocked", "after"})
        writePending(pending, name, std::string("new ") + name);
    std::filesystem::create_directory("blocked");
    writeText("blocked/inside", "x");

    std::string failed;
    FileException error;
    EXPECT_FALSE(pending.commit(failed, error));
    EXPECT_EQ(failed, "blocked");
    EXPECT_EQ(error.cause, unsigned(FileCause::accessDenied));
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(readText("kept"), "old kept");
    EXPECT_EQ(readText("after"), "old after");
    EXPECT_EQ(namesInFolder(), (std::set<std::string>{"after", "blocked", "kept"}));
}

namespace {

// While it lives, syncing a file (or, told so, only a folder) fails as a failing disk does.
class FailingDisk {
public:
    explicit FailingDisk(bool foldersOnly) {
        foldersOnly_ = foldersOnly;
        platform::setSyncFunctionForTests([](int fd) {
            struct stat st;
            if (foldersOnly_ && (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) return 0;
            errno = EIO;
            return -1;
        });
    }
    ~FailingDisk() { platform::setSyncFunctionForTests(nullptr); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    static inline bool foldersOnly_ = false;
};

}  // namespace

// A file that cannot be put on the disk is a failed write: the target keeps its previous file and
// no temporary stays. A folder that cannot take the new names fails the save too.
TEST(File, AFlushThatFailsIsAFailedWrite) {
    TempFolder folder;
    writeText("target", "old");
    {
        FailingDisk disk(false);
        File file;
        ASSERT_TRUE(file.open("target", File::Mode::createWrite));
        file.writeU8('x');
        EXPECT_EQ(causeOf([](File& f) { f.close(); }, file), unsigned(FileCause::hardIO));

        PendingFiles pending;
        ASSERT_TRUE(file.open("target", File::Mode::createWrite));
        file.writeU8('x');
        try {
            file.closeInto(pending, "target");
            ADD_FAILURE() << "closed";
        } catch (const FileException& e) {
            EXPECT_EQ(e.cause, unsigned(FileCause::hardIO));
        }
        EXPECT_TRUE(pending.empty());
    }
    EXPECT_EQ(readText("target"), "old");
    EXPECT_EQ(namesInFolder(), (std::set<std::string>{"target"}));

    FailingDisk folders(true);
    PendingFiles pending;
    writePending(pending, "target", "new");
    std::string failed;
    FileException error;
    EXPECT_FALSE(pending.commit(failed, error));
    EXPECT_EQ(failed, "target");
    EXPECT_EQ(error.cause, unsigned(FileCause::hardIO));
    File single;
    ASSERT_TRUE(single.open("single", File::Mode::createWrite));
    EXPECT_EQ(causeOf([](File& f) { f.close(); }, single), unsigned(FileCause::hardIO));
}

// A file name of up to 255 bytes is written and, in a set, given its previous file back when a
// later file fails; a longer one is refused as too long. "\" in a path of this system is a
// character of the file's name.
TEST(File, NamesAsLongAndAsStrangeAsTheSystemTakes) {
    TempFolder folder;
    for (size_t length : {247u, 248u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".erm";
        writeText(name, "old");
        PendingFiles pending;
        writePending(pending, name, "new");
        writePending(pending, "blocked", "new");
        std::filesystem::create_directory("blocked");
        writeText("blocked/inside", "x");
        std::string failed;
        FileException error;
        EXPECT_FALSE(pending.commit(failed, error)) << length;
        EXPECT_EQ(readText(name), "old") << length;
        std::filesystem::remove_all("blocked");

        File file;
        ASSERT_TRUE(file.open(name, File::Mode::createWrite)) << length;
        file.writeU8('x');
        file.close();
        EXPECT_EQ(readText(name), "x") << length;
        EXPECT_EQ(namesInFolder(), (std::set<std::string>{name})) << length;
        std::filesystem::remove(name);
    }
    File file;
    FileException error;
    EXPECT_FALSE(file.open(std::string(256, 'n'), File::Mode::createWrite, &error));
    EXPECT_EQ(error.cause, unsigned(FileCause::badPath));
    EXPECT_TRUE(error.nameTooLong);
    EXPECT_FALSE(file.open(std::string(256, 'n'), File::Mode::read, &error));
    EXPECT_TRUE(error.nameTooLong);

    ASSERT_TRUE(file.open(folder.file("a\\b.erm"), File::Mode::createWrite));
    file.close();
    EXPECT_TRUE(fileExists(folder.file("a\\b.erm")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("a")));
}
