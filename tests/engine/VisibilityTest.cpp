// Exact visibility, face colours, and the bands: what the renderer draws against references
// worked out pixel by pixel, and against itself on other numbers of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/RowCoverage.h"
#include "engine/SoftRenderer.h"
#include "engine/SpanFillerTable.h"
#include "tests/engine/InstructionSetPrinter.h"
#include "tests/engine/RenderFixture.h"
#include "tests/foundation/TgaFixture.h"

using namespace testing_support;

namespace {

using Bgra = std::array<uint8_t, 4>;

struct Triangle {
    uint32_t flags;
    CrenderVertex a, b, c;
    Ccolour colour;
};

constexpr Ccolour kGrey{0x80, 0x80, 0x80, 0xFF};

class Visibility : public RenderTest {
protected:
    Visibility() {
        writeFile("t.tga", tgaFile(256, 256, 24, [](int x, int y) {
                      // A few transparent (black) texels for the keyed kinds.
                      if ((x ^ y) % 7 == 0) return Bgra{0, 0, 0, 0};
                      return Bgra{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 0};
                  }));
        EXPECT_EQ(renderer.loadTexture(0, "t.tga"), 1);
    }

    std::vector<uint16_t> image() {
        std::vector<uint16_t> pixels;
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x) pixels.push_back(at(x, y));
        return pixels;
    }
    std::vector<uint16_t> draw(const std::vector<Triangle>& triangles) {
        begin();
        for (const Triangle& t : triangles)
            renderer.drawTriangle(t.flags, t.a, t.b, t.c, 0, t.colour);
        renderer.endFrame();
        return image();
    }

    // Every combination of flags but wireframe (one with halved colours).
    static std::vector<uint32_t> everyKind() {
        std::vector<uint32_t> kinds;
        for (uint32_t flags = 0; flags < 0x20; ++flags)
            if (!(flags & kFaceWireframe)) kinds.push_back(flags | (flags == 0x1D ? 0x800 : 0));
        return kinds;
    }
    // The fourth corner that makes a triangle a parallelogram (A, B, C, D).
    static CrenderVertex fourthCorner(const Triangle& t) {
        CrenderVertex d = t.b;
        d.setScreen(t.a.screenX + t.c.screenX - t.b.screenX,
                    t.a.screenY + t.c.screenY - t.b.screenY);
        return d;
    }
    // The triangles, every third one as a quad, with a few lines, markers and pixels among them.
    std::vector<uint16_t> scene(const std::vector<Triangle>& triangles) {
        begin();
        for (size_t k = 0; k < triangles.size(); ++k) {
            const Triangle& t = triangles[k];
            if (k % 3 == 1)
                renderer.drawQuad(t.flags, t.a, t.b, t.c, fourthCorner(t), 0, t.colour);
            else
                renderer.drawTriangle(t.flags, t.a, t.b, t.c, 0, t.colour);
            if (k % 50 == 0) {
                renderer.drawLine(k % 100 ? 0u : uint32_t(kFaceGouraud), t.a, t.b, t.colour);
                renderer.drawMarker(t.c.screenX, t.c.screenY, t.colour);
                renderer.putPixel(t.a.screenX, t.b.screenY, 0x1234);
            }
        }
        renderer.endFrame();
        return image();
    }
    // Where two images first differ, or nothing.
    std::string firstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        const int width = device.width();
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k])
                return "differ first at (" + std::to_string(int(k) % width) + ", " +
                       std::to_string(int(k) / width) + ")";
        return "";
    }

    // Corners in and a little around the target, at depths 1 to 10.
    std::vector<Triangle> randomTriangles(std::mt19937& random, int count,
                                          const std::vector<uint32_t>& kinds) {
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); };
        std::vector<Triangle> triangles;
        while (int(triangles.size()) < count) {
            auto corner = [&] {
                Ccolour colour{uint8_t(pick(0, 255)), uint8_t(pick(0, 255)), uint8_t(pick(0, 255)),
                               0xFF};
                return vertex(pick(-16, 80), pick(-16, 80), float(pick(0, 255)),
                              float(pick(0, 255)), 1.0f / float(pick(10, 100) / 10.0f), colour);
            };
            Triangle t{
                kinds[size_t(pick(0, int(kinds.size()) - 1))], corner(), corner(), corner(),
                makeColour(uint8_t(pick(16, 255)), uint8_t(pick(16, 255)), uint8_t(pick(16, 255)))};
            const int64_t area = int64_t(t.a.screenX - t.c.screenX) * (t.b.screenY - t.c.screenY) -
                                 int64_t(t.b.screenX - t.c.screenX) * (t.a.screenY - t.c.screenY);
            if (area < 0) std::swap(t.b, t.c);  // clockwise, so that it is drawn
            triangles.push_back(t);
        }
        return triangles;
    }

    // Each triangle alone gives its pixels and where it reaches; the nearest wins at every pixel,
    // the first drawn among equals.
    void expectTheNearest(const std::vector<Triangle>& triangles) {
        std::vector<uint16_t> expected(size_t(device.width() * device.height()), kBackground);
        std::vector<float> nearest(expected.size(), -INFINITY);
        std::vector<bool> drawn(expected.size(), false);
        for (const Triangle& t : triangles) {
            const std::vector<uint16_t> alone = draw({t});
            const CsoftRenderer::DepthPlane plane = CsoftRenderer::depthPlane(t.a, t.b, t.c);
            for (int y = 0; y < device.height(); ++y)
                for (int x = 0; x < device.width(); ++x) {
                    const size_t k = size_t(y * device.width() + x);
                    if (alone[k] == kBackground) continue;
                    const float depth = plane.at(x, y);
                    if (drawn[k] && !(depth > nearest[k])) continue;
                    drawn[k] = true;
                    nearest[k] = depth;
                    expected[k] = alone[k];
                }
        }
        ASSERT_EQ(draw(triangles), expected);
    }

    TempFolder folder;
};

}  // namespace

TEST_F(Visibility, ATiltedWallInFrontHidesASmallSquareWhateverTheOrder) {
    // The wall leans from depth 2 (top) to depth 20 (bottom); the square stands at depth 4 in
    // front of the wall's lower part and behind its upper part. Drawn by farthest corner first the
    // square would show through the wall's upper part.
    const Ccolour red = makeColour(0xF0, 0, 0), blue = makeColour(0, 0, 0xF0);
    auto wall = [&](int x, int y) { return vertex(x, y, 0, 0, y < 32 ? 0.5f : 0.05f); };
    auto square = [&](int x, int y) { return vertex(x, y, 0, 0, 0.25f); };
    for (bool squareFirst : {false, true}) {
        begin();
        auto drawWall = [&] {
            renderer.drawQuad(0, wall(0, 0), wall(64, 0), wall(64, 64), wall(0, 64), 0, red);
        };
        if (!squareFirst) drawWall();
        renderer.drawQuad(0, square(20, 20), square(44, 20), square(44, 44), square(20, 44), 0,
                          blue);
        if (squareFirst) drawWall();
        renderer.endFrame();
        // The wall's depth at a row: 0.5 at the top to 0.05 at row 64; nearer than the square's
        // 0.25 above row 32.
        const CsoftRenderer::DepthPlane plane =
            CsoftRenderer::depthPlane(wall(0, 0), wall(64, 0), wall(64, 64));
        expectImage([&](int x, int y) -> uint16_t {
            const bool inSquare = x >= 20 && x < 44 && y >= 20 && y < 44;
            return inSquare && plane.at(x, y) < 0.25f ? 0x001E : 0xF000;
        });
    }
}

TEST_F(Visibility, RandomOpaqueTrianglesShowTheNearestAtEveryPixel) {
    std::mt19937 random(15);
    const std::vector<uint32_t> kinds = {0, kFaceGouraud, kFaceTextured,
                                         kFaceTextured | kFaceGouraud};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        expectTheNearest(randomTriangles(random, 40, kinds));
    }
}

TEST_F(Visibility, RowsOfMoreSpansThanTheyLogShowTheNearestToo) {
    // Slivers side by side give every row more spans where nothing was drawn than a row logs
    // before it turns to depths pixel by pixel, or (on two rows) more faces than the band's table
    // of planes holds, so that the last slivers' rows turn to depths; long triangles then cross
    // them and each other.
    struct Case {
        int rows, slivers;
    };
    for (const Case& c :
         {Case{6, CrowCoverage::kLogSpans + 40}, Case{2, 2 * CrowCoverage::kPlanesPerRow + 40}}) {
        SCOPED_TRACE(c.rows);
        makeTarget(2 * c.slivers + 90, c.rows);
        std::mt19937 random(16);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(random); };
        std::vector<Triangle> triangles;
        for (int k = 0; k < c.slivers; ++k) {
            const float w = 1.0f / float(pick(10, 100) / 10.0f);
            const Ccolour colour =
                makeColour(uint8_t(k * 37), uint8_t(k * 11), uint8_t(pick(16, 255)));
            triangles.push_back({0, vertex(2 * k, -1, 0, 0, w), vertex(2 * k + 2, -1, 0, 0, w),
                                 vertex(2 * k + 1, 9, 0, 0, w), colour});
        }
        for (int k = 0; k < 12; ++k) {
            const int x = pick(-40, device.width() - 100), width = pick(60, 300);
            auto corner = [&](int cx, int cy) {
                return vertex(cx, cy, 0, 0, 1.0f / float(pick(10, 100) / 10.0f));
            };
            triangles.push_back({0, corner(x, -2), corner(x + width, pick(-2, 8)),
                                 corner(x + pick(0, width), 9),
                                 makeColour(uint8_t(pick(16, 255)), 0x40, uint8_t(k * 20))});
        }
        expectTheNearest(triangles);
    }
}

TEST_F(Visibility, EveryNumberOfThreadsDrawsTheSameBytes) {
    makeTarget(96, 200);
    std::mt19937 random(27);
    // Frames drawn three times in a row on each number of threads: together more commands than
    // the renderer keeps waiting at once, so that its queues wrap around.
    const std::vector<Triangle> triangles = randomTriangles(random, 2400, everyKind());
    renderer.setThreadCount(1);
    const std::vector<uint16_t> one = scene(triangles);
    for (int threads : {2, 3, 8}) {
        renderer.setThreadCount(threads);
        ASSERT_EQ(renderer.threadCount(), threads);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(firstDifference(scene(triangles), one), "")
                << threads << " threads, frame " << frame;
    }
}

TEST_F(Visibility, ChangingTheThreadsWithinAFrameKeepsTheDepthsDrawn) {
    // A face drawn where nothing was keeps its depths as a plane in its band's table until
    // something overlaps it. A far face's plane comes late in the one band's table, past where a
    // band of the later layouts starts; that band's faces must not take its place, and a nearer
    // face drawn over it afterwards shows.
    makeTarget(96, 200);
    auto face = [&](int x, int y, int w, int h, float depth, Ccolour colour) {
        renderer.drawTriangle(0, vertex(x, y, 0, 0, depth, colour),
                              vertex(x + w, y, 0, 0, depth, colour),
                              vertex(x, y + h, 0, 0, depth, colour), 0, colour);
    };
    auto scene = [&](int threadsLater) {
        renderer.setThreadCount(1);
        begin();
        for (int k = 0; k < 600; ++k)
            face(k % 90, 100 + k / 90 * 12, 4, 4, 0.1f, makeColour(0x20, 0x40, 0x60));
        face(0, 0, 60, 6, 0.1f, makeColour(0xF0, 0, 0));
        renderer.setThreadCount(threadsLater);
        for (int k = 0; k < 200; ++k) face(k % 90, 8, 4, 4, 1.0f, makeColour(0, 0xF0, 0));
        renderer.finish();  // the faces below drawn before the nearer face over the far one
        face(0, 0, 60, 6, 0.5f, makeColour(0, 0, 0xF0));
        renderer.endFrame();
        return image();
    };
    const std::vector<uint16_t> one = scene(1);
    for (int threads : {2, 3, 8}) EXPECT_EQ(firstDifference(scene(threads), one), "") << threads;
}

TEST_F(Visibility, FramesOfChangingSizesDrawTheSameBytesOnTheirThreads) {
    // Each frame takes the threads its size keeps busy and the pool allows, and its bands are
    // cut for them: the frames below alternate between sizes that take one thread and several.
    makeTarget(400, 300);
    std::mt19937 random(33);
    std::vector<Triangle> triangles = randomTriangles(random, 1500, everyKind());
    for (Triangle& t : triangles)
        for (CrenderVertex* v : {&t.a, &t.b, &t.c}) v->setScreen(v->screenX * 5, v->screenY * 4);
    struct Clip {
        int x0, y0, x1, y1;
    };
    const Clip clips[] = {{0, 0, 399, 299},
                          {10, 20, 90, 70},
                          {0, 0, 399, 299},
                          {0, 100, 399, 130},
                          {40, 0, 330, 299}};
    auto frames = [&] {
        std::vector<std::vector<uint16_t>> images;
        for (const Clip& c : clips) {
            renderer.setClip(c.x0, c.y0, c.x1, c.y1);
            images.push_back(scene(triangles));
        }
        return images;
    };
    renderer.setThreadCount(1);
    const std::vector<std::vector<uint16_t>> one = frames();
    renderer.setThreadCount(0);
    for (int round = 0; round < 3; ++round) {
        const std::vector<std::vector<uint16_t>> all = frames();
        for (size_t k = 0; k < all.size(); ++k)
            EXPECT_EQ(firstDifference(all[k], one[k]), "") << "round " << round << ", frame " << k;
    }
}

TEST_F(Visibility, AQuadDrawsWhatItsTwoTrianglesDraw) {
    std::mt19937 random(28);
    const std::vector<Triangle> triangles = randomTriangles(random, 300, everyKind());
    auto draw = [&](bool quads) {
        begin();
        for (const Triangle& t : triangles) {
            const CrenderVertex d = fourthCorner(t);
            if (quads) {
                renderer.drawQuad(t.flags, t.a, t.b, t.c, d, 0, t.colour);
            } else {
                renderer.drawTriangle(t.flags, t.a, t.b, t.c, 0, t.colour);
                renderer.drawTriangle(t.flags, t.a, t.c, d, 0, t.colour);
            }
        }
        renderer.endFrame();
        return image();
    };
    for (int threads : {1, 8}) {
        renderer.setThreadCount(threads);
        EXPECT_EQ(firstDifference(draw(true), draw(false)), "") << threads << " threads";
    }
}

// Each instruction set's fillers against the baseline ones, over every kind of face.
class VisibilityOf : public Visibility,
                     public ::testing::WithParamInterface<spanfill::InstructionSet> {};

TEST_P(VisibilityOf, WiderFillersDrawWhatTheBaselineOnesDraw) {
    const spanfill::InstructionSet set = GetParam();
    if (!spanfill::runs(set))
        GTEST_SKIP() << spanfill::nameOf(set) << " does not run here (processor or "
                     << "TARVEL_SPAN_FILLERS)";
    makeTarget(96, 200);
    std::mt19937 random(31);
    for (int threads : {1, 3}) {
        renderer.setThreadCount(threads);
        for (int round = 0; round < 4; ++round) {
            const std::vector<Triangle> triangles = randomTriangles(random, 400, everyKind());
            renderer.setInstructionSet(spanfill::InstructionSet::sse2);
            ASSERT_EQ(renderer.instructionSet(), spanfill::InstructionSet::sse2);
            const std::vector<uint16_t> baseline = scene(triangles);
            renderer.setInstructionSet(set);
            ASSERT_EQ(renderer.instructionSet(), set);
            EXPECT_EQ(firstDifference(scene(triangles), baseline), "")
                << "round " << round << ", " << threads << " threads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InstructionSet, VisibilityOf,
                         ::testing::Values(spanfill::InstructionSet::avx2,
                                           spanfill::InstructionSet::avx512),
                         [](const auto& info) { return spanfill::nameOf(info.param); });

TEST_F(Visibility, KeyedTexelsHideAFartherTranslucentFaceWhateverTheOrder) {
    // Nothing opaque lies behind either: the depths keyed texels take are all there is to hide
    // the translucent face.
    auto keyed = [&] {
        renderer.drawQuad(kFaceTextured | kFaceTransparent, vertex(4, 4, 0, 0, 0.5f),
                          vertex(40, 4, 36, 0, 0.5f), vertex(40, 40, 36, 36, 0.5f),
                          vertex(4, 40, 0, 36, 0.5f), 0, kGrey);
    };
    auto translucent = [&] {
        renderer.drawQuad(kFaceTranslucent, vertex(10, 10, 0, 0, 0.25f),
                          vertex(60, 10, 0, 0, 0.25f), vertex(60, 60, 0, 0, 0.25f),
                          vertex(10, 60, 0, 0, 0.25f), 0, makeColour(0xF0, 0x40, 0));
    };
    auto frame = [&](std::initializer_list<std::function<void()>> faces) {
        begin();
        for (const auto& face : faces) face();
        renderer.endFrame();
        return image();
    };
    const std::vector<uint16_t> keyedAlone = frame({keyed});
    const std::vector<uint16_t> translucentAlone = frame({translucent});
    std::vector<uint16_t> expected = translucentAlone;
    for (size_t k = 0; k < expected.size(); ++k)
        if (keyedAlone[k] != kBackground) expected[k] = keyedAlone[k];
    EXPECT_EQ(frame({keyed, translucent}), expected);
    EXPECT_EQ(frame({translucent, keyed}), expected);
}

TEST_F(Visibility, UntexturedFacesTakeTheirColour) {
    begin();
    // Unshaded: the colour as a pixel. Shaded and translucent: the colour at the corners' level
    // (grey corners: level 15) blended half and half over what lies behind.
    renderer.drawTriangle(0, vertex(0, 0), vertex(8, 0), vertex(0, 8), 0,
                          makeColour(0xFF, 0x80, 0x08));
    renderer.drawTriangle(kFaceGouraud | kFaceTranslucent, vertex(20, 0, 0, 0, 1, kGrey),
                          vertex(28, 0, 0, 0, 1, kGrey), vertex(20, 8, 0, 0, 1, kGrey), 0,
                          makeColour(0xF0, 0x70, 0x00));
    renderer.endFrame();
    EXPECT_EQ(at(1, 1), 0xFC01);  // 31, 32, 1
    // Background 0x1234 halved and masked: 0x090A; red 15, green 7 at level 15: 225 and 105,
    // that is 0xE000 | 0x0340 = 0xE340, halved and masked 0x71A0.
    EXPECT_EQ(shade565(15, 7, 0, 15), 0xE340);
    EXPECT_EQ(at(21, 1), 0x71A0 + 0x090A);
    EXPECT_EQ(at(30, 1), kBackground);
}
