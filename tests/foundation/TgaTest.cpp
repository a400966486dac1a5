#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/PixelMask.h"
#include "foundation/SwTexture.h"
#include "foundation/Tga.h"
#include "platform/DebugSink.h"
#include "platform/LittleEndian.h"
#include "tests/foundation/TgaFixture.h"

using namespace testing_support;

namespace {

using Bgra = std::array<uint8_t, 4>;

// One image of the given pixels in a single row, loaded from a file.
Ctga loadRow(const std::vector<Bgra>& pixels, int depth) {
    TempFolder folder;
    writeFile("row.tga", tgaFile(int(pixels.size()), 1, depth,
                                 [&](int column, int) { return pixels[column]; }));
    Ctga image;
    EXPECT_EQ(image.load("row.tga"), 1);
    return image;
}

uint16_t word(const Ctga& image, int index) {
    return platform::getU16(image.data() + 2 * index);
}

}  // namespace

TEST(Tga, LoadsFieldsAndPixelsInFileOrder) {
    TempFolder folder;
    // 2x3, 24 bits: pixel (column, row) has B = column, G = row, R = 9.
    writeFile("img.tga", tgaFile(2, 3, 24, [](int c, int r) {
                  return Bgra{uint8_t(c), uint8_t(r), 9, 0};
              }));
    Ctga image;
    ASSERT_EQ(image.load("img.tga"), 1);
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 3);
    EXPECT_EQ(image.bits(), 24);
    ASSERT_EQ(image.byteCount(), 18u);
    uint8_t p[4];
    image.pixel(p, 1, 2);
    EXPECT_EQ(Bgra({p[0], p[1], p[2], p[3]}), Bgra({1, 2, 9, 64}));
    image.pixel(p, 2, 0);  // outside
    EXPECT_EQ(Bgra({p[0], p[1], p[2], p[3]}), Bgra({0, 0, 0, 0}));

    image.flipRows();
    image.pixel(p, 0, 0);
    EXPECT_EQ(p[1], 2);
    image.pixel(p, 0, 1);
    EXPECT_EQ(p[1], 1);  // the middle row stays
    image.pixel(p, 0, 2);
    EXPECT_EQ(p[1], 0);

    image.addAlpha();
    EXPECT_EQ(image.bits(), 32);
    image.pixel(p, 1, 0);
    EXPECT_EQ(Bgra({p[0], p[1], p[2], p[3]}), Bgra({1, 2, 9, 255}));

    image.free();
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.data(), nullptr);
}

TEST(Tga, AddAlphaMakesBlackTransparent) {
    Ctga image = loadRow({{0, 0, 0, 0}, {0, 0, 1, 0}}, 24);
    image.addAlpha();
    uint8_t p[4];
    image.pixel(p, 0, 0);
    EXPECT_EQ(p[3], 0);
    image.pixel(p, 1, 0);
    EXPECT_EQ(p[3], 255);
}

TEST(Tga, DeviceConversions) {
    struct Case {
        Bgra pixel;
        int depth;
        uint32_t masks[4];
        uint32_t expected;
    } cases[] = {
        {{0, 0, 0, 0}, 24, {0xF800, 0x07E0, 0x001F, 0}, 0x0000},
        {{1, 0, 0, 0}, 24, {0xF800, 0x07E0, 0x001F, 0}, 0x0001},  // only the forced bit
        {{0xFF, 0xFF, 0xFF, 0}, 24, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF},
        {{0xFF, 0xFF, 0xFF, 0}, 24, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0xFFFF},
        {{0x00, 0x00, 0x80, 0}, 24, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0xC001},
        {{0, 0, 0, 0}, 32, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x0000},
        {{0, 0, 0, 0x80}, 32, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8001},
        {{0x10, 0x20, 0x30, 0xFF}, 32, {0x0F00, 0x00F0, 0x000F, 0}, 0x0321},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.expected);
        Ctga image = loadRow({c.pixel}, c.depth);
        ASSERT_EQ(image.to16(c.masks[0], c.masks[1], c.masks[2], c.masks[3]), 1);
        EXPECT_EQ(image.bits(), 16);
        EXPECT_EQ(word(image, 0), c.expected);
    }
    Ctga wide = loadRow({{0x11, 0x22, 0x33, 0x44}}, 32);
    ASSERT_EQ(wide.to32(0xFF0000, 0xFF00, 0xFF, 0xFF000000), 1);
    EXPECT_EQ(platform::getU32(wide.data()), 0x44332211u);
    // A 16-bit result is not converted again.
    Ctga once = loadRow({{0xFF, 0xFF, 0xFF, 0}}, 24);
    ASSERT_EQ(once.to16(0xF800, 0x07E0, 0x001F, 0), 1);
    EXPECT_EQ(once.to16(0x7C00, 0x03E0, 0x001F, 0), 0);
    EXPECT_EQ(once.toTexel12(), 0);
    EXPECT_EQ(once.bits(), 16);
    EXPECT_EQ(word(once, 0), 0xFFFF);
}

TEST(Tga, TexelConversionOf24BitPixels) {
    Ctga image = loadRow({{12, 9, 15, 0},
                          {5, 9, 15, 0},
                          {0x80, 0x40, 0xFF, 0},
                          {0, 0, 0, 0},
                          {8, 8, 8, 0},
                          {16, 0, 0, 0}},
                         24);
    ASSERT_EQ(image.toTexel12(), 1);
    EXPECT_EQ(word(image, 0), 0x0010);  // dark, kept visible
    EXPECT_EQ(word(image, 1), 0x0000);
    EXPECT_EQ(word(image, 2), 0xF480);
    EXPECT_EQ(word(image, 3), 0x0000);
    EXPECT_EQ(word(image, 4), 0x0010);
    EXPECT_EQ(word(image, 5), 0x0010);
}

TEST(Tga, AlphaBecomesTheDitherPatternOfItsLevel) {
    // Rows r = 0..3 of each level's 4x4 cell, columns 0..3.
    const char* patterns[7][4] = {
        {"0000", "0000", "0000", "0000"}, {"1000", "0000", "0010", "0000"},
        {"1010", "0000", "0101", "0000"}, {"1010", "0101", "1010", "0101"},
        {"1101", "0111", "1101", "0111"}, {"1111", "1011", "1111", "1110"},
        {"1111", "1111", "1111", "1111"},
    };
    // The lowest and highest alpha of each level: level = alpha * 7 >> 8.
    const int alphas[7][2] = {{0, 36},    {37, 73},   {74, 109}, {110, 146},
                              {147, 182}, {183, 219}, {220, 255}};
    TempFolder folder;
    for (int level = 0; level < 7; ++level) {
        for (int alpha : alphas[level]) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha);
            writeFile("a.tga", solidTga(8, 8, {0x80, 0x40, 0xFF, uint8_t(alpha)}, 32));
            Ctga image;
            ASSERT_EQ(image.load("a.tga"), 1);
            ASSERT_EQ(image.toTexel12(), 1);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    EXPECT_EQ(word(image, r * 8 + c),
                              patterns[level][r % 4][c % 4] == '1' ? 0xF480 : 0x0000)
                        << "row " << r << " column " << c;
        }
    }
}

TEST(Tga, MaskWidthAndShift) {
    EXPECT_EQ(maskWidth(0xF800), 5);
    EXPECT_EQ(maskShift(0xF800), 11);
    EXPECT_EQ(maskWidth(0x07E0), 6);
    EXPECT_EQ(maskShift(0x07E0), 5);
    EXPECT_EQ(maskWidth(0), 0);
    EXPECT_EQ(maskShift(0), 32);
    EXPECT_EQ(maskWidth(0xFF000000), 8);
    EXPECT_EQ(placeChannel(0xFF, 0, 32), 0u);
    EXPECT_EQ(placeChannel(0xFF, 10, 22), 0xFFu << 24);
}

TEST(Tga, HostileFilesAreRefusedAndLeaveTheImageEmpty) {
    TempFolder folder;
    Bytes good = solidTga(4, 2, {1, 2, 3, 0});
    auto patched = [&](size_t offset, uint8_t value) {
        Bytes b = good;
        b[offset] = value;
        return b;
    };
    Bytes huge = tgaHeader(65535, 65535, 32).bytes;
    huge.resize(huge.size() + 64);
    Bytes shortPixels(good.begin(), good.end() - 1);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"short header", Bytes(good.begin(), good.begin() + 17)},
        {"identification field", patched(0, 1)},
        {"colour map", patched(1, 1)},
        {"run-length encoded", patched(2, 10)},
        {"colour-map entry size", patched(7, 16)},
        {"16 bits", patched(16, 16)},
        {"8 bits", patched(16, 8)},
        {"short pixel data", shortPixels},
        {"huge dimensions", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("bad.tga", c.bytes);
        Ctga image;
        writeFile("good.tga", good);
        ASSERT_EQ(image.load("good.tga"), 1);
        EXPECT_EQ(image.load("bad.tga"), 0);
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_EQ(image.data(), nullptr);
    }
}

TEST(Tga, MissingFileIsReportedOnTheDebugChannel) {
    TempFolder folder;
    std::string captured;
    platform::setDebugSink([&](std::string_view text) { captured += text; });
    Ctga image;
    EXPECT_EQ(image.load("nothing.tga"), 0);
    platform::setDebugSink(nullptr);
    EXPECT_EQ(captured, "Error doesn't exist nothing.tga\n");
}

TEST(SwTexture, HoldsBankImagesUpsideDownAsTexels) {
    TempFolder folder;
    // File row 0 (the bottom of the picture) red, every other row blue.
    writeFile("k0001_bank.tga", tgaFile(256, 256, 24, [](int, int row) {
                  return row == 0 ? Bgra{0, 0, 0xFF, 0} : Bgra{0xFF, 0, 0, 0};
              }));
    CswTexture texture;
    EXPECT_EQ(texture.texels(), nullptr);
    ASSERT_EQ(texture.load("k0001_bank.tga"), 1);
    const uint16_t* texels = texture.texels();
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 0x00F0);
    EXPECT_EQ(texels[255 * 256 + 7], 0xF000);  // the file's first row is now the last

    texture.release();
    EXPECT_EQ(texture.image(), nullptr);
    EXPECT_EQ(texture.texels(), nullptr);
}

TEST(SwTexture, RefusesImagesThatAreNot256Square) {
    TempFolder folder;
    for (auto [w, h] : {std::pair{255, 256}, {256, 128}, {512, 512}, {0, 0}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        writeFile("odd.tga", solidTga(w, h, {1, 2, 3, 0}));
        CswTexture texture;
        EXPECT_EQ(texture.load("odd.tga"), 0);
        ASSERT_NE(texture.image(), nullptr);  // an empty image stays held
        EXPECT_EQ(texture.image()->width(), 0);
        EXPECT_EQ(texture.texels(), nullptr);
    }
}

TEST(SwTexture, RoundtripToolWritesTheTexels) {
    TempFolder folder;
    writeFile("in.tga", tgaFile(256, 256, 32, [](int column, int row) {
                  return Bgra{uint8_t(column), uint8_t(row), 0xFF, 0xFF};
              }));
    ASSERT_EQ(runRoundtrip("tga", "in.tga", "out.bin"), 0);
    Bytes out = readFile("out.bin");
    ASSERT_EQ(out.size(), 256u * 256u * 2u);
    // Texel (row, column) comes from file row 255 - row.
    for (int row : {0, 100, 255}) {
        for (int column : {0, 17, 255}) {
            uint16_t expected = uint16_t(0xF000 | ((255 - row) >> 4) << 8 | (column & 0xF0));
            EXPECT_EQ(platform::getU16(&out[(row * 256 + column) * 2]), expected);
        }
    }
    writeFile("small.tga", solidTga(16, 16, {1, 2, 3, 0}));
    EXPECT_EQ(runRoundtrip("tga", "small.tga", "out2.bin"), 1);
    EXPECT_FALSE(fileExists("out2.bin"));
    EXPECT_EQ(runRoundtrip("tga", "missing.tga", "out3.bin"), 1);
}
