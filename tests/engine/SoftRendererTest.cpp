#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/SoftRenderer.h"
#include "engine/SpanFillerTable.h"
#include "tests/engine/RenderFixture.h"
#include "tests/foundation/TgaFixture.h"

using namespace testing_support;

namespace {

using Pixels = std::set<std::pair<int, int>>;
using Bgra = std::array<uint8_t, 4>;

constexpr uint32_t kFlat = 0;
constexpr Ccolour kGrey{0x80, 0x80, 0x80, 0xFF};
constexpr Ccolour kWhite{0xFF, 0xFF, 0xFF, 0xFF};
const Ccolour kRed = makeColour(0xF0, 0, 0);
const Ccolour kBlue = makeColour(0, 0, 0xF0);
// Grey vertices give brightness 32385, level 15.
const uint16_t kRedAt15 = shade565(15, 0, 0, 15);
const uint16_t kBlueAt15 = shade565(0, 0, 15, 15);
const uint16_t kWhiteTexel = shade565(15, 15, 15, 16);  // 0xF79E
// Untextured, unshaded faces are filled with their colour as a target pixel.
const uint16_t kGreyPixel = 0x8410;
const uint16_t kRedPixel = 0xF000;  // 0xF0 in five bits

uint16_t blend565(uint16_t a, uint16_t b) {
    // 5-6-5 keeps every bit but 15, 10 and 4 when shifted right by one.
    return uint16_t(((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF));
}

class SoftRenderer : public RenderTest {
protected:
    void quad(uint32_t flags, int x0, int y0, int x1, int y1, Ccolour colour = kGrey, int slot = 0,
              float w = 1) {
        renderer.drawQuad(flags, vertex(x0, y0, 0, 0, w, kGrey), vertex(x1, y0, 256, 0, w, kGrey),
                          vertex(x1, y1, 256, 256, w, kGrey), vertex(x0, y1, 0, 256, w, kGrey),
                          slot, colour);
    }
    // A texture slot loaded with a 256x256 image of these pixels (file order).
    void loadTexture(int slot, const PixelFunction& pixel) {
        writeFile("t.tga", tgaFile(256, 256, 24, pixel));
        ASSERT_EQ(renderer.loadTexture(slot, "t.tga"), 1);
    }
    void loadSolidTexture(int slot, Bgra colour) {
        loadTexture(slot, [&](int, int) { return colour; });
    }

    TempFolder folder;
};

}  // namespace

TEST_F(SoftRenderer, AnswersAsTheSoftwareRenderer) {
    EXPECT_EQ(Crenderer::instance(), &renderer);
    EXPECT_THROW(CsoftRenderer(), std::logic_error);  // one renderer at a time
    EXPECT_EQ(renderer.drawsFrontToBack(), 1);
    EXPECT_EQ(renderer.isHardware(), 0);
    EXPECT_EQ(renderer.usesReducedTextures(), 0);
    EXPECT_EQ(renderer.textureSlotCount(), 32);
    EXPECT_EQ(renderer.fogColour(), (Ccolour{0, 0, 0, 64}));
    renderer.setDither(1);
    renderer.setTextureFiltering(1);
    EXPECT_EQ(renderer.dither(), 0);
    EXPECT_EQ(renderer.textureFiltering(), 0);
    renderer.setFogEnable(1);
    EXPECT_EQ(renderer.fogEnable(), 1);
    EXPECT_EQ(renderer.pitch(), 64);
}

// The fillers start as the widest set that runs; a set asked for that does not run falls back to
// the widest below it.
TEST_F(SoftRenderer, FillsWithTheWidestInstructionSetThatRuns) {
    using spanfill::InstructionSet;
    EXPECT_EQ(renderer.instructionSet(), spanfill::widest());
    for (InstructionSet set : spanfill::kInstructionSets) {
        renderer.setInstructionSet(set);
        EXPECT_EQ(renderer.instructionSet(), std::min(set, spanfill::widest()))
            << spanfill::nameOf(set);
    }
}

TEST_F(SoftRenderer, ShadeTableAndBlendMaskOf565) {
    const uint16_t* shade = renderer.shadeTable();
    EXPECT_EQ(shade[0xFFF * 32 + 0], 0x0000);
    EXPECT_EQ(shade[0xFFF * 32 + 16], 0xF79E);
    EXPECT_EQ(shade[0xFFF * 32 + 31], 0xFFFF);
    for (int colour : {0x000, 0x123, 0xF0A, 0xFFF})
        for (int level : {0, 7, 15, 16, 23, 31})
            EXPECT_EQ(shade[colour * 32 + level],
                      shade565(colour >> 8, (colour >> 4) & 15, colour & 15, level));
    EXPECT_EQ(renderer.blendMask(), 0x7BEF);
    EXPECT_EQ(renderer.packColour(kWhite), 0xFFFF);
}

TEST_F(SoftRenderer, ClipRectangleIsClampedToTheTarget) {
    makeTarget(640, 480);
    begin();
    renderer.setClip(-5, -5, 10000, 10000);
    EXPECT_EQ(renderer.clipOrigin(), memory());
    EXPECT_EQ(renderer.clipWidth(), 640);
    EXPECT_EQ(renderer.clipHeight(), 480);

    renderer.setClip(10, 0, 5, 20);  // x1 < x0
    EXPECT_EQ(renderer.clipOrigin(), nullptr);
    quad(kFlat, 0, 0, 64, 64);
    renderer.putPixel(0, 0, 7);
    EXPECT_EQ(renderer.endFrame(), 0);
    expectImage([](int, int) { return kBackground; });
}

TEST_F(SoftRenderer, EmptyFrameLeavesTheClearedBuffer) {
    begin();
    EXPECT_EQ(renderer.endFrame(), 0);
    expectImage([](int, int) { return kBackground; });
}

TEST_F(SoftRenderer, FlatTrianglesSetExactlyTheHandWorkedPixels) {
    struct Case {
        int corners[3][2];
        Pixels expected;
    } cases[] = {
        // Right edge bends at (6, 1): row y spans [1, 7 - y).
        {{{1, 1}, {6, 1}, {1, 6}},
         {{1, 1},
          {2, 1},
          {3, 1},
          {4, 1},
          {5, 1},
          {1, 2},
          {2, 2},
          {3, 2},
          {4, 2},
          {1, 3},
          {2, 3},
          {3, 3},
          {1, 4},
          {2, 4},
          {1, 5}}},
        // Left edge steps -512/5 = -102 a row, right edge 320 then -1792.
        {{{2, 0}, {7, 4}, {0, 5}},
         {{1, 1},
          {2, 1},
          {1, 2},
          {2, 2},
          {3, 2},
          {0, 3},
          {1, 3},
          {2, 3},
          {3, 3},
          {4, 3},
          {0, 4},
          {1, 4},
          {2, 4},
          {3, 4},
          {4, 4},
          {5, 4},
          {6, 4}}},
        {{{1, 1}, {1, 6}, {6, 1}}, {}},  // counter-clockwise: nothing
        {{{1, 3}, {5, 3}, {9, 3}}, {}},  // no height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.corners[1][0] << "," << c.corners[1][1]);
        begin();
        renderer.drawTriangle(kFlat, vertex(c.corners[0][0], c.corners[0][1]),
                              vertex(c.corners[1][0], c.corners[1][1]),
                              vertex(c.corners[2][0], c.corners[2][1]), 0, kRed);
        renderer.endFrame();
        expectImage([&](int x, int y) {
            return c.expected.count({x, y}) ? kRedPixel : kBackground;
        });
    }
}

TEST_F(SoftRenderer, CounterClockwiseFlatTriangleCoversNothing) {
    begin();
    renderer.drawTriangle(kFlat, vertex(1, 1), vertex(1, 6), vertex(6, 1), 0, kRed);
    renderer.drawTriangle(kFaceGouraud, vertex(1, 1), vertex(6, 1), vertex(1, 6), 0, kRed);
    renderer.endFrame();
    expectImage(
        [](int x, int y) { return y >= 1 && x >= 1 && x + y <= 6 ? kRedAt15 : kBackground; });
}

TEST_F(SoftRenderer, ShadedTrianglesOfTheOtherWindingDrawNothing) {
    begin();
    renderer.drawTriangle(kFaceGouraud, vertex(1, 1), vertex(1, 6), vertex(6, 1), 0, kRed);
    renderer.drawTriangle(kFaceGouraud, vertex(1, 1), vertex(3, 3), vertex(5, 5), 0, kRed);
    renderer.endFrame();
    expectImage([](int, int) { return kBackground; });
}

TEST_F(SoftRenderer, FirstOpaqueSpanWins) {
    begin();
    quad(kFaceGouraud, 0, 0, 8, 8, kRed);     // nearer, drawn first
    quad(kFaceGouraud, 4, 4, 12, 12, kBlue);  // behind it
    renderer.endFrame();
    expectImage([](int x, int y) {
        if (x < 8 && y < 8) return kRedAt15;
        if (x >= 4 && x < 12 && y >= 4 && y < 12) return kBlueAt15;
        return kBackground;
    });
}

TEST_F(SoftRenderer, CoverageListsHoldARowSplitIntoHalfItsWidth) {
    makeTarget(640, 480);
    begin();
    // A comb of one-pixel strips leaves 320 uncovered stretches on every row.
    for (int x = 0; x < 640; x += 2) quad(kFaceGouraud, x, 0, x + 1, 480, kRed);
    quad(kFaceGouraud, 0, 0, 640, 480, kBlue);
    renderer.endFrame();
    expectImage([](int x, int) { return x % 2 == 0 ? kRedAt15 : kBlueAt15; });
}

TEST_F(SoftRenderer, TranslucentSpanIsBlendedOverOpaqueAtFrameEnd) {
    loadSolidTexture(3, {0xFF, 0xFF, 0xFF, 0});
    begin();
    quad(kFaceTextured | kFaceTranslucent, 0, 0, 16, 16, kGrey, 3);  // nearest first
    quad(kFlat, 8, 0, 24, 16);                                       // then behind it
    // 16 rows, two spans a row but for row 0, where the second triangle has no width.
    EXPECT_EQ(renderer.endFrame(), 31);
    // The opaque face is drawn whole (translucent spans cover nothing) and the translucent one
    // is blended over it.
    expectImage([](int x, int y) {
        if (y >= 16 || x >= 24) return kBackground;
        if (x < 8) return blend565(kWhiteTexel, kBackground);
        if (x < 16) return blend565(kWhiteTexel, kGreyPixel);
        return kGreyPixel;
    });
}

TEST_F(SoftRenderer, ScreenDoorKeepsItsCheckerboardAcrossCoveredRows) {
    begin();
    quad(kFaceGouraud, -10, 4, 80, 8, kRed, 0, 2.0f);  // covers rows 4..7 wholly, nearer
    quad(kFaceTranslucent, 0, 0, 16, 16);
    renderer.endFrame();
    expectImage([](int x, int y) {
        if (y >= 4 && y < 8) return kRedAt15;
        if (x < 16 && y < 16 && (x + y) % 2 == 1) return kGreyPixel;
        return kBackground;
    });
}

TEST_F(SoftRenderer, ColourKeyedTexelsLeaveWhatIsBehind) {
    // Columns below 120 hold the transparent texel; u runs 16 texels a pixel.
    loadTexture(1, [](int column, int) {
        return column < 120 ? Bgra{0, 0, 0, 0} : Bgra{0xFF, 0xFF, 0xFF, 0};
    });
    const uint32_t keyed = kFaceTextured | kFaceTransparent;
    begin();
    quad(keyed, 0, 0, 16, 16, kGrey, 1);
    EXPECT_EQ(renderer.endFrame(), 31);
    auto expected = [](uint16_t behind) {
        return [=](int x, int y) {
            if (x >= 16 || y >= 16) return kBackground;
            return x < 8 ? behind : kWhiteTexel;
        };
    };
    expectImage(expected(kBackground));

    // Keyed faces cover nothing: a face behind shows through the transparent texels.
    begin();
    quad(keyed, 0, 0, 16, 16, kGrey, 1);
    quad(kFlat, 0, 0, 16, 16);
    renderer.endFrame();
    expectImage(expected(kGreyPixel));
}

TEST_F(SoftRenderer, LitKeyedFacesShadeTheirTexelsAsTheTranslucentLitFaceDoes) {
    // The two kinds go through different row walks and fillers but take the same texel and
    // shade level at every pixel: a translucent pixel is the keyed one blended half and half
    // with what was behind. Every third band of 16 columns holds the key; the other texels vary
    // so that one taken from the wrong place shows. Corners of different brightness and depth
    // make every run of a row step its shade level and its texel coordinates differently.
    loadTexture(1, [](int column, int row) {
        if ((column >> 4) % 3 == 0) return Bgra{0, 0, 0, 0};
        return Bgra{uint8_t(column & 0xF0), uint8_t(row & 0xF0), uint8_t(0x80 | (column << 4)), 0};
    });
    makeTarget(160, 120);
    const Ccolour dim{0x50, 0x50, 0x50, 0xFF}, bright{0xF0, 0xF0, 0xF0, 0xFF};
    auto face = [&](uint32_t flags) {
        renderer.drawQuad(flags, vertex(3, 2, 0, 0, 1.0f, dim),
                          vertex(157, 9, 255, 0, 0.3f, bright),
                          vertex(150, 117, 255, 255, 0.5f, kGrey),
                          vertex(6, 110, 0, 255, 0.9f, bright), 1, kGrey);
    };
    const uint32_t lit = kFaceTextured | kFaceGouraud;
    for (const spanfill::InstructionSet set : spanfill::kInstructionSets) {
        if (!spanfill::runs(set)) continue;
        SCOPED_TRACE(spanfill::nameOf(set));
        renderer.setInstructionSet(set);
        begin();
        face(lit | kFaceTransparent);
        renderer.endFrame();
        const std::vector<uint16_t> keyed(memory(), memory() + stride() * 120);
        ASSERT_GT(std::count(keyed.begin(), keyed.end(), kBackground), 4000);
        begin();
        face(lit | kFaceTranslucent);
        renderer.endFrame();
        expectImage([&](int x, int y) {
            const uint16_t pixel = keyed[y * stride() + x];
            return pixel == kBackground ? kBackground : blend565(pixel, kBackground);
        });
    }
}

TEST_F(SoftRenderer, TexturedSpansPartlyHiddenKeepTheTexelsOfTheFaceDrawnAlone) {
    // A face's rows go to the fillers several at a time where they show whole (and, opaque, are
    // short) and one at a time where a nearer face hides part of them: every pixel that shows
    // takes the same value either way. The texels all differ, so that one taken from the wrong
    // place shows.
    loadTexture(1, [](int column, int row) {
        return Bgra{uint8_t(column), uint8_t(row), uint8_t(0x80 | (column ^ row)), 0};
    });
    makeTarget(160, 120);
    const Ccolour dim{0x50, 0x50, 0x50, 0xFF}, bright{0xF0, 0xF0, 0xF0, 0xFF};
    // A face of short rows and one of long rows.
    auto face = [&](uint32_t flags, int width) {
        renderer.drawQuad(flags, vertex(3, 2, 0, 0, 1.0f, dim),
                          vertex(3 + width, 9, 255, 0, 0.3f, bright),
                          vertex(width - 4, 117, 255, 255, 0.5f, kGrey),
                          vertex(6, 110, 0, 255, 0.9f, bright), 1, kGrey);
    };
    // Nearer than the faces: a band of whole rows, and a block that ends mid-row.
    auto nearer = [&] {
        quad(kFlat, -10, 30, 200, 40, kRed, 0, 2.0f);
        quad(kFlat, 0, 60, 30, 100, kRed, 0, 2.0f);
    };
    auto image = [&] { return std::vector<uint16_t>(memory(), memory() + stride() * 120); };
    begin();
    nearer();
    renderer.endFrame();
    const std::vector<uint16_t> hiding = image();
    const uint32_t kinds[] = {kFaceTextured, kFaceTextured | kFaceTranslucent,
                              kFaceTextured | kFaceGouraud | kFaceTranslucent};
    for (const spanfill::InstructionSet set : spanfill::kInstructionSets) {
        if (!spanfill::runs(set)) continue;
        renderer.setInstructionSet(set);
        for (const uint32_t flags : kinds) {
            for (const int width : {50, 154}) {
                SCOPED_TRACE(testing::Message()
                             << spanfill::nameOf(set) << " flags " << flags << " width " << width);
                begin();
                face(flags, width);
                renderer.endFrame();
                const std::vector<uint16_t> alone = image();
                // Opaque faces meet the nearer ones already drawn; translucent ones are drawn at
                // the frame's end over them.
                begin();
                nearer();
                face(flags, width);
                renderer.endFrame();
                expectImage([&](int x, int y) {
                    const uint16_t hidden = hiding[y * stride() + x];
                    return hidden != kBackground ? hidden : alone[y * stride() + x];
                });
            }
        }
    }
}

TEST_F(SoftRenderer, PerspectiveSampleDiffersFromTheAffineOne) {
    // Texel column c is colour (0, c >> 4, c & 15): the pixel tells the column sampled.
    loadTexture(0, [](int column, int) {
        return Bgra{uint8_t((column & 15) << 4), uint8_t(column & 0xF0), 0, 0};
    });
    auto pixelOfColumn = [](int c) { return shade565(0, c >> 4, c & 15, 16); };
    begin();
    // Row 0 runs from depth 1 (u = 0) to depth 4 (u = 64 texels) over 32 pixels; u/z steps
    // 128 and 1/z -3/128 a pixel.
    renderer.drawTriangle(kFaceTextured, vertex(0, 0, 0, 0, 1), vertex(32, 0, 64, 0, 0.25f),
                          vertex(0, 32, 0, 0, 1), 0, kGrey);
    renderer.endFrame();
    // First run of 16: z' = 1/0.625, u' = 3276, du = 204: pixel 8 samples u = 1632.
    EXPECT_EQ(at(8, 0), pixelOfColumn(6));
    // Second run starts at u = 3264 with du = (16384 - 3264) >> 4 = 820.
    EXPECT_EQ(at(16, 0), pixelOfColumn(12));
    EXPECT_EQ(at(24, 0), pixelOfColumn(38));
    // Affine interpolation would give columns 16, 32 and 48.
    EXPECT_NE(at(8, 0), pixelOfColumn(16));
    EXPECT_NE(at(24, 0), pixelOfColumn(48));
}

TEST_F(SoftRenderer, LitTextureDithersTheShadeLevel) {
    loadSolidTexture(0, {0xFF, 0xFF, 0xFF, 0});
    begin();
    // Brightness 32385 = level 15 + 1665/2048: the remainder carries from pixel to pixel.
    renderer.drawTriangle(kFaceTextured | kFaceGouraud, vertex(0, 0, 0, 0, 1, kGrey),
                          vertex(10, 0, 0, 0, 1, kGrey), vertex(0, 1, 0, 0, 1, kGrey), 0, kGrey);
    // White vertices (64770) stay at the top level however the remainder adds up.
    renderer.drawTriangle(kFaceTextured | kFaceGouraud, vertex(0, 2, 0, 0, 1, kWhite),
                          vertex(10, 2, 0, 0, 1, kWhite), vertex(0, 3, 0, 0, 1, kWhite), 0, kGrey);
    renderer.endFrame();
    const int levels[10] = {15, 16, 16, 16, 16, 15, 16, 16, 16, 16};
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(at(x, 0), shade565(15, 15, 15, levels[x])) << x;
        EXPECT_EQ(at(x, 2), 0xFFFF) << x;
    }
    EXPECT_EQ(at(10, 0), kBackground);
}

TEST_F(SoftRenderer, SlotWithoutImageDrawsTheFaceColour) {
    begin();
    renderer.drawTriangle(kFaceTextured, vertex(0, 0), vertex(8, 0), vertex(0, 8), 5,
                          makeColour(0xFF, 0, 0));
    renderer.drawTriangle(kFaceTextured | kFaceGouraud, vertex(0, 10), vertex(8, 10), vertex(0, 18),
                          99, kRed);
    renderer.drawTriangle(kFaceTextured | kFaceTransparent, vertex(0, 20), vertex(8, 20),
                          vertex(0, 28), -1, kBlue);
    renderer.endFrame();
    EXPECT_EQ(at(0, 0), 0xF800);
    EXPECT_EQ(at(0, 10), kRedAt15);
    EXPECT_EQ(at(0, 20), 0x001E);  // 0xF0 in five bits
}

TEST_F(SoftRenderer, ImageReplacedDuringAFrameServesItsSpansUntilTheEnd) {
    loadSolidTexture(2, {0xFF, 0xFF, 0xFF, 0});
    const uint32_t keyed = kFaceTextured | kFaceTransparent;
    begin();
    quad(keyed, 0, 0, 16, 16, kGrey, 2);
    loadSolidTexture(2, {0, 0, 0xFF, 0});
    renderer.endFrame();
    EXPECT_EQ(at(5, 5), kWhiteTexel);

    begin();
    quad(keyed, 0, 0, 16, 16, kGrey, 2);
    renderer.endFrame();
    EXPECT_EQ(at(5, 5), shade565(15, 0, 0, 16));

    // Spans recorded after a frame ended are drawn by the next endFrame, from their image.
    quad(keyed, 0, 0, 16, 16, kGrey, 2);
    loadSolidTexture(2, {0xFF, 0, 0, 0});
    EXPECT_GT(renderer.endFrame(), 0);
    EXPECT_EQ(at(5, 5), shade565(15, 0, 0, 16));
}

TEST_F(SoftRenderer, DeferredTrianglesBeyondTheTableAreDropped) {
    begin();
    // 127 spans a quad: rows 0..63 of the first triangle, 1..63 of the second.
    for (int k = 0; k < 160; ++k) quad(kFaceTranslucent, 0, 0, 64, 64);
    EXPECT_EQ(renderer.endFrame(), 160 * 127);
    begin();
    // One span each.
    for (int k = 0; k < CsoftRenderer::kDeferredTriangles + 5; ++k)
        renderer.drawTriangle(kFaceTranslucent, vertex(0, 0), vertex(8, 0), vertex(0, 1), 0, kRed);
    EXPECT_EQ(renderer.endFrame(), CsoftRenderer::kDeferredTriangles);
}

TEST_F(SoftRenderer, FrameNeedsABackBufferThatHoldsTheTarget) {
    device.SetFormat(32, 32);  // shrunk without a new init
    begin();
    EXPECT_EQ(renderer.clipOrigin(), nullptr);
    quad(kFlat, 0, 0, 64, 64);
    renderer.endFrame();
    expectImage([](int, int) { return kBackground; });

    // Without a device a frame does nothing at all.
    renderer.setDevice(nullptr);
    renderer.beginFrame(1);
    EXPECT_EQ(renderer.endFrame(), 0);
}

TEST_F(SoftRenderer, ClippingAtAllFourEdges) {
    begin();
    renderer.setClip(10, 12, 29, 40);
    quad(kFlat, -5, -5, 70, 70);
    renderer.endFrame();
    expectImage([](int x, int y) {
        return x >= 10 && x <= 29 && y >= 12 && y <= 40 ? kGreyPixel : kBackground;
    });
}

TEST_F(SoftRenderer, ClippedTrianglesMatchTheUnclippedOnesInsideTheClip) {
    // Corners around a clip rectangle inside the target, so that every edge cuts some of them.
    std::vector<std::array<CrenderVertex, 3>> triangles;
    for (int k = 0; k < 200; ++k) {
        auto corner = [&](int i) {
            int seed = k * 7 + i * 13;
            Ccolour colour{uint8_t(seed * 37), uint8_t(seed * 91), uint8_t(seed * 53), 0xFF};
            return vertex((seed * 29) % 104 - 20, (seed * 43) % 104 - 20, 0, 0, 1, colour);
        };
        triangles.push_back({corner(0), corner(1), corner(2)});
    }
    int clippedCases = 0;
    for (uint32_t flags : {kFlat, uint32_t(kFaceGouraud)}) {
        for (const auto& t : triangles) {
            SCOPED_TRACE(testing::Message() << t[0].screenX << "," << t[0].screenY);
            renderer.setClip(0, 0, 63, 63);
            begin();
            renderer.drawTriangle(flags, t[0], t[1], t[2], 0, kRed);
            renderer.endFrame();
            std::vector<uint16_t> whole(memory(), memory() + 64 * stride());
            begin();
            renderer.setClip(16, 20, 40, 50);
            renderer.drawTriangle(flags, t[0], t[1], t[2], 0, kRed);
            renderer.endFrame();
            expectImage([&](int x, int y) {
                return x >= 16 && x <= 40 && y >= 20 && y <= 50 ? whole[y * stride() + x]
                                                                : kBackground;
            });
            if (HasFailure()) return;
            bool cut = false;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    cut |= whole[y * stride() + x] != kBackground && at(x, y) == kBackground;
            clippedCases += cut;
        }
    }
    // The clockwise ones (about half) were drawn and cut by the clip rectangle.
    EXPECT_GT(clippedCases, 100);
}

TEST_F(SoftRenderer, FlatLinesAreClippedToTheRectangle) {
    struct Case {
        Cpoint2 p, q;
        Pixels expected;
    } cases[] = {
        {{0, 5}, {9, 5}, {}},
        {{3, 0}, {3, 9}, {}},
        {{-10, -10}, {20, 20}, {}},
        {{70, 3}, {90, 40}, {}},
    };
    for (int x = 0; x <= 9; ++x) cases[0].expected.insert({x, 5});
    for (int y = 0; y <= 9; ++y) cases[1].expected.insert({3, y});
    for (int k = 0; k <= 20; ++k) cases[2].expected.insert({k, k});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        begin();
        renderer.drawFlatLine(0, c.p, c.q, kWhite);
        renderer.endFrame();
        expectImage([&](int x, int y) { return c.expected.count({x, y}) ? 0xFFFF : kBackground; });
    }
}

TEST_F(SoftRenderer, MarkersPointsAndPixels) {
    begin();
    renderer.drawMarker(0, 0, kWhite);  // only the right and bottom sides show
    renderer.drawPoint(vertex(20, 20), kWhite);
    renderer.putPixel(-1, 0, 7);
    renderer.putPixel(64, 0, 7);
    renderer.putPixel(40, 63, 7);
    renderer.endFrame();
    Pixels marker = {{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}};
    for (int k = 18; k <= 22; ++k) marker.insert({{k, 18}, {k, 22}, {18, k}, {22, k}});
    expectImage([&](int x, int y) {
        if (x == 40 && y == 63) return uint16_t(7);
        return marker.count({x, y}) ? uint16_t(0xFFFF) : kBackground;
    });
}

TEST_F(SoftRenderer, GouraudLineRunsBetweenItsEndColours) {
    begin();
    renderer.drawLine(kFaceGouraud, vertex(0, 5, 0, 0, 1, kWhite),
                      vertex(9, 5, 0, 0, 1, Ccolour{0, 0, 0, 0xFF}), kRed);
    renderer.endFrame();
    // Top five bits of each channel, green landing in the low five of its six.
    EXPECT_EQ(at(0, 5), 0xFBFF);
    EXPECT_EQ(at(9, 5), 0x0000);
    for (int x = 1; x <= 9; ++x) EXPECT_LE(at(x, 5) & 0xF800, at(x - 1, 5) & 0xF800);
    EXPECT_EQ(at(10, 5), kBackground);
    EXPECT_EQ(at(0, 4), kBackground);
}

TEST_F(SoftRenderer, WireframeDrawsEdgesOnly) {
    begin();
    renderer.drawTriangle(kFaceWireframe, vertex(2, 2), vertex(12, 2), vertex(2, 12), 0, kWhite);
    renderer.drawQuad(kFaceWireframe, vertex(30, 2), vertex(40, 2), vertex(40, 12), vertex(30, 12),
                      0, kWhite);
    renderer.endFrame();
    EXPECT_EQ(at(7, 2), 0xFFFF);
    EXPECT_EQ(at(2, 7), 0xFFFF);
    EXPECT_EQ(at(7, 7), 0xFFFF);
    EXPECT_EQ(at(4, 4), kBackground);
    EXPECT_EQ(at(35, 7), 0xFFFF);  // the quad's diagonal from its first corner to its third
    EXPECT_EQ(at(35, 12), 0xFFFF);
    EXPECT_EQ(at(33, 8), kBackground);
}
