#include <gtest/gtest.h>

#include <filesystem>

#include "platform/File.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;
using platform::File;
using platform::FileCause;
using platform::FileException;

namespace {

unsigned causeOf(void (*action)(File&), File& file) {
    try {
        action(file);
    } catch (const FileException& e) {
        return e.cause;
    }
    return 0;
}

}  // namespace

TEST(File, OpenFailuresCarryTheirCause) {
    TempFolder folder;
    std::filesystem::create_directory("folder");
    writeText("plain", "x");
    struct Case {
        const char* name;
        File::Mode mode;
        FileCause cause;
    } cases[] = {
        {"missing", File::Mode::read, FileCause::fileNotFound},
        {"folder", File::Mode::read, FileCause::accessDenied},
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
