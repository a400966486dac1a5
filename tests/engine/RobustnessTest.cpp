/*
 * Feeds the software renderer seeded random primitives, many with extreme or non-finite values,
 * and inspects the back buffer after each frame. A generator makes the corners, and the fixture
 * fills the buffer with a guard value, draws 400 random calls and ends the frame. One test then
 * requires every pixel outside a clip rectangle to hold the guard still, while the other opens the
 * clip to the whole buffer. Both also require a minimum of drawn pixels, so that a renderer that
 * draws nothing cannot pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/engine/RenderFixture.h"
#include "tests/foundation/TgaFixture.h"

using namespace testing_support;

namespace {

// Random corners of every sort: on screen, around it, far off, degenerate, with wild texture
// coordinates, depths, colours and fog.
class Corners {
public:
    explicit Corners(uint32_t seed) : random_(seed) {}

    // The order in which the arguments are evaluated is unspecified in C++, so one seed can give
    // different corners on another toolchain.
    CrenderVertex next() {
        CrenderVertex v = vertex(coordinate(), coordinate(), wild(), wild(), depth(),
                                 Ccolour{byte(), byte(), byte(), byte()}, fog());
        // Only the screen position moves; x and y keep the values made from the first coordinates.
        if (pick(8) == 0) v.setScreen(v.screenY, v.screenY);  // on a diagonal
        return v;
    }
    // Uniform over 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    // The ranges go from just around the 96x80 buffer (-30 to 109) out to within 2 of the int
    // limits, where differences between two corners no longer fit in 32 bits. Case 4 yields 40 to
    // 42, so corners often coincide.
    int coordinate() {
        constexpr int kMax = std::numeric_limits<int32_t>::max();
        constexpr int kMin = std::numeric_limits<int32_t>::min();
        switch (pick(6)) {
            case 0:
                return pick(140) - 30;
            case 1:
                return pick(2000) - 1000;
            case 2:
                return pick(2) ? kMax - pick(3) : kMin + pick(3);
            case 3:
                return std::uniform_int_distribution<int>(kMin, kMax)(random_);
            case 4:
                return pick(3) + 40;  // tiny or degenerate
            default:
                return pick(100000) - 50000;
        }
    }
    // Two draws in five fall to the default, whose range runs past both sides of a 256-texel
    // image.
    float wild() {
        switch (pick(5)) {
            case 0:
                return std::numeric_limits<float>::infinity();
            case 1:
                return std::numeric_limits<float>::quiet_NaN();
            case 2:
                return std::uniform_real_distribution<float>(-1e30f, 1e30f)(random_);
            default:
                return std::uniform_real_distribution<float>(-300, 600)(random_);
        }
    }
    // Passed to vertex() as the reciprocal depth: 0 gives an infinite z, and 1e-30 a z of about
    // 1e30.
    float depth() {
        switch (pick(6)) {
            case 0:
                return 0;
            case 1:
                return -1;
            case 2:
                return wild();
            case 3:
                return 1e-30f;
            default:
                return std::uniform_real_distribution<float>(0.001f, 2)(random_);
        }
    }
    // Half the draws are ordinary levels from 0 to 255, a quarter are -1 and the rest lie far
    // outside.
    int fog() {
        switch (pick(4)) {
            case 0:
                return -1;
            case 1:
                return pick(2) ? std::numeric_limits<int>::min() : 100000;
            default:
                return pick(256);
        }
    }
    uint8_t byte() { return uint8_t(pick(256)); }

    std::mt19937 random_;
};

// A clip rectangle inside the back buffer: everything around it is a guard band that no
// drawing may touch.
class Robustness : public RenderTest {
protected:
    static constexpr int kWidth = 96, kHeight = 80;
    static constexpr uint16_t kGuard = 0xBEEF;

    Robustness() {
        makeTarget(kWidth, kHeight);
        writeFile("t.tga", solidTga(256, 256, {0x40, 0x80, 0xC0, 0}));
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is reported here without stopping the test.
        EXPECT_EQ(renderer.loadTexture(0, "t.tga"), 1);
    }

    // Clears the buffer to kGuard, so a pixel with another value afterwards was drawn. The corners
    // x1 and y1 are inclusive.
    void drawRandomFrame(Corners& corners, int x0, int y0, int x1, int y1) {
        renderer.setClip(x0, y0, x1, y1);
        begin(kGuard);
        for (int k = 0; k < 400; ++k) {
            uint32_t flags = uint32_t(corners.pick(0x20)) | (corners.pick(4) == 0 ? 0x800u : 0u);
            // Mostly the loaded slot 0; otherwise -4 to 35, which passes both ends of the 32
            // slots.
            int slot = corners.pick(4) == 0 ? corners.pick(40) - 4 : 0;
            Ccolour colour{uint8_t(corners.pick(256)), uint8_t(corners.pick(256)),
                           uint8_t(corners.pick(256)), 0xFF};
            CrenderVertex a = corners.next(), b = corners.next(), c = corners.next();
            switch (corners.pick(8)) {
                case 0:
                    renderer.drawQuad(flags, a, b, c, corners.next(), slot, colour);
                    break;
                case 1:
                    renderer.drawLine(flags, a, b, colour);
                    break;
                case 2:
                    renderer.drawPoint(a, colour);
                    // The coordinates come from two unrelated corners and may lie anywhere in the
                    // int range.
                    renderer.putPixel(a.screenX, b.screenY, 0x7777);
                    break;
                default:
                    renderer.drawTriangle(flags, a, b, c, slot, colour);
            }
        }
        // Deferred faces reach the buffer only here, so the pixels must be checked after this
        // call.
        renderer.endFrame();
    }

    TempFolder folder;
};

}  // namespace

TEST_F(Robustness, NothingIsWrittenOutsideTheClipRectangle) {
    Corners corners(20240611);
    // Inclusive bounds: 72 columns by 60 rows, the factors in the count expected at the end.
    const int x0 = 9, y0 = 7, x1 = 80, y1 = 66;
    int64_t drawn = 0;
    for (int frame = 0; frame < 60; ++frame) {
        drawRandomFrame(corners, x0, y0, x1, y1);
        int64_t touched = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (at(x, y) != kGuard) ++(inside ? drawn : touched);
            }
        }
        // Stops at the first bad frame, before the next one clears the evidence.
        ASSERT_EQ(touched, 0) << "frame " << frame;
    }
    // The frames did draw: most of the clip rectangle, most of the time.
    EXPECT_GT(drawn, 60 * 72 * 60 / 2);
}

TEST_F(Robustness, WholeBufferSurvivesEveryPrimitive) {
    // The clip is the whole buffer: the sanitizers watch its ends, and the drawing reaches them,
    // every edge row and column of the buffer.
    Corners corners(77);
    int64_t drawn = 0;
    bool edgeDrawn[4] = {};  // top, bottom, left, right
    for (int frame = 0; frame < 60; ++frame) {
        // One past the last column and row; setClip clamps the rectangle to the target.
        drawRandomFrame(corners, 0, 0, kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (at(x, y) == kGuard) continue;
                ++drawn;
                // The flags gather over all 60 frames, so no single frame has to reach every edge.
                // A corner pixel counts for two.
                edgeDrawn[0] |= y == 0;
                edgeDrawn[1] |= y == kHeight - 1;
                edgeDrawn[2] |= x == 0;
                edgeDrawn[3] |= x == kWidth - 1;
            }
        }
    }
    // At least half of all pixels, averaged over the frames: more than 230400.
    EXPECT_GT(drawn, 60 * kWidth * kHeight / 2);
    for (int edge = 0; edge < 4; ++edge) EXPECT_TRUE(edgeDrawn[edge]) << "edge " << edge;
}
