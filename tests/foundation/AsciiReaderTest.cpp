/*
 * Drives CasciiReader over small text files and compares the tokens, numbers and error codes it
 * gives back, then checks the file wrappers. Each reader case writes its text under a fresh
 * TempFolder and reads from the front, so calls within one test consume the text in order.
 * Failures arrive as CQelError exceptions, which codeOf turns into plain codes for comparison.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/AsciiReader.h"
#include "foundation/RuntimeFile.h"
#include "tests/support/TestFiles.h"

using namespace testing_support;

namespace {

// Gives 0 when the action throws nothing, so an expected failure that does not happen shows up as
// a code mismatch. Exceptions of other types pass through and fail the test.
int32_t codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CQelError& e) {
        return e.code;
    }
    return 0;
}

}  // namespace

TEST(AsciiReader, TokensEndAtBlanksAndColons) {
    TempFolder folder;
    writeText("t.asc", "  a:b\t\tc\r\n::dd e");
    CasciiReader reader;
    reader.open("t.asc");
    std::string token;
    // A run of separators counts as one: the "\r\n::" between c and dd produces no empty tokens.
    for (const char* expected : {"a", "b", "c", "dd"}) {
        reader.readToken(token);
        EXPECT_EQ(token, expected);
    }
    // The last token runs into the end of the file.
    EXPECT_EQ(codeOf([&] { reader.readToken(token); }), CQelError::kEndOfFile);
}

TEST(AsciiReader, OverlongTokenKeepsItsStartAndTheNextTokenIsIntact) {
    TempFolder folder;
    writeText("t.asc", std::string(100000, 'q') + " Vertices: 12 ");
    CasciiReader reader;
    reader.open("t.asc");
    std::string token;
    EXPECT_EQ(reader.readToken(token), CasciiReader::kMaxTokenLength);
    EXPECT_EQ(token, std::string(CasciiReader::kMaxTokenLength, 'q'));
    EXPECT_EQ(reader.readIntField("Vertices"), 12);
}

// Underflow is accepted, so 1e-50 reads as zero. A number may also end with the file, as "7" does,
// whereas a token may not.
TEST(AsciiReader, NumbersReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"  +1.5e2:", 150.0f}, {"-.5 ", -0.5f},           {"7", 7.0f},     {"3.25X:", 3.25f},
        {"1e-50 ", 0.0f},      {"-0.000001", -0.000001f}, {"2.E1", 20.0f}, {"\r\n\t 42 ", 42.0f},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        writeText("n.asc", c.text);
        CasciiReader reader;
        reader.open("n.asc");
        EXPECT_EQ(reader.readFloat(), c.value) << c.text;
    }
}

TEST(AsciiReader, BadValuesAndEndsAreReported) {
    // This is 1e300, which fits a double but not a float, so it is rejected just like 1e39.
    const std::string longNumber = "1" + std::string(300, '0');
    struct Case {
        std::string text;
        bool integer;
        int32_t code;
    } cases[] = {
        {"abc", false, CQelError::kBadValue},      {"-", false, CQelError::kBadValue},
        {"1e ", false, CQelError::kBadValue},      {".", false, CQelError::kBadValue},
        {"1e39", false, CQelError::kBadValue},     {longNumber, false, CQelError::kBadValue},
        {":5", false, CQelError::kBadValue},       {"", false, CQelError::kEndOfFile},
        {"  \r\n ", false, CQelError::kEndOfFile}, {"99999999999", true, CQelError::kBadValue},
        {"x1", true, CQelError::kBadValue},        {"", true, CQelError::kEndOfFile},
    };
    // Blanks before a number are skipped but a colon is not, so ":5" is a bad value. Text with
    // nothing but blanks reports the end of the file instead.
    for (const Case& c : cases) {
        TempFolder folder;
        writeText("n.asc", c.text);
        CasciiReader reader;
        reader.open("n.asc");
        EXPECT_EQ(codeOf([&] { c.integer ? reader.readInt() : reader.readFloat(); }), c.code)
            << c.text;
    }
}

TEST(AsciiReader, IntegerStopsWhereTheNumberStops) {
    TempFolder folder;
    writeText("n.asc", "-12.5 B:3");
    CasciiReader reader;
    reader.open("n.asc");
    // Reading the integer consumes "-12" and leaves ".5 B:3", so the following float is a positive
    // 0.5.
    EXPECT_EQ(reader.readInt(), -12);
    EXPECT_EQ(reader.readFloat(), 0.5f);
    EXPECT_EQ(reader.readIntField("B"), 3);
    EXPECT_EQ(codeOf([&] { reader.findField("C"); }), CQelError::kEndOfFile);
}

TEST(AsciiReader, WithoutAFile) {
    TempFolder folder;
    CasciiReader reader;
    std::string token;
    EXPECT_EQ(codeOf([&] { reader.open("missing.asc"); }), CQelError::kCannotOpen);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(codeOf([&] { reader.readToken(token); }), CQelError::kNoFile);
    EXPECT_EQ(codeOf([&] { reader.readFloat(); }), CQelError::kNoFile);
    EXPECT_EQ(codeOf([&] { reader.readInt(); }), CQelError::kNoFile);
    EXPECT_EQ(codeOf([&] { reader.findField("X"); }), CQelError::kNoFile);
    // Closing a reader that never opened a file must be harmless.
    reader.close();
}

TEST(RuntimeFile, WrappersResolveEditorNames) {
    TempFolder folder;
    std::filesystem::create_directories("Data/Bank");
    std::FILE* out = fileOpen("DATA\\bank\\k0001_a.tga", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(fileWrite("abc", 1, 3, out), 3u);
    EXPECT_EQ(fileClose(out), 0);
    EXPECT_TRUE(fileExists("Data/Bank/k0001_a.tga"));

    std::FILE* in = fileOpen("data\\BANK\\K0001_A.TGA", "rb");
    ASSERT_NE(in, nullptr);
    // One byte more than the file holds: the short read leaves the last zero in place as the
    // terminator for EXPECT_STREQ.
    char bytes[4] = {};
    EXPECT_EQ(fileRead(bytes, 1, 4, in), 3u);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_EQ(fileClose(in), 0);

    EXPECT_EQ(fileOpen("data\\bank", "rb"), nullptr);
    EXPECT_EQ(fileRead(bytes, 1, 1, nullptr), 0u);
    EXPECT_EQ(fileClose(nullptr), EOF);
    std::string path = "kept";
    // A matching file exists, yet the result is 0 and the caller's path stays untouched.
    EXPECT_EQ(findFileFallback("DATA\\bank\\k0001_*.tga", path), 0);
    EXPECT_EQ(path, "kept");
}
