// The fillers' fast forms against the pixel rules written out one pixel at a time.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/SpanFillers.h"

namespace {

uint32_t levelOf(uint32_t brightness) {
    return std::min(brightness >> 11, 31u);
}

// Every table entry distinct, so that a wrong index shows.
std::vector<uint16_t> shadeTable() {
    std::vector<uint16_t> shade(4096 * 32);
    for (size_t i = 0; i < shade.size(); ++i) shade[i] = uint16_t(i * 2654435761u >> 7);
    return shade;
}

}  // namespace

TEST(SpanFillers, GouraudRunsMatchThePixelRule) {
    const std::vector<uint16_t> shade = shadeTable();
    std::mt19937 random(5);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    for (int k = 0; k < 20000; ++k) {
        const uint32_t base = uint32_t(pick(0, 4095)) << 5;
        // Gentle and steep slopes, from anywhere, including where the words wrap.
        uint32_t brightness = uint32_t(k % 7 == 0 ? pick(0, 0xFFFFFFFF) : pick(0, 70000));
        uint32_t step = uint32_t(k % 3 == 0 ? pick(-4000, 4000) : pick(-130, 130));
        if (k % 11 == 0) step = uint32_t(pick(INT32_MIN, INT32_MAX));
        const int x0 = int(pick(0, 40)), x1 = int(pick(0, 200));
        std::vector<uint16_t> fast(256, 7), slow(256, 7);
        spanfill::fillGouraud(fast.data(), x0, x1, shade.data(), base, brightness, step);
        uint32_t b = brightness;
        for (int x = x0; x < x1; ++x, b += step) slow[x] = shade[base | levelOf(b)];
        ASSERT_EQ(fast, slow) << brightness << " step " << int32_t(step) << " [" << x0 << ", " << x1
                              << ")";
    }
}

TEST(SpanFillers, LitTextureCarriesTheRemainderAsThePixelRuleDoes) {
    const std::vector<uint16_t> shade = shadeTable();
    std::vector<uint16_t> texels(65536);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t((i * 40503u) & 0xFFF0);
    std::mt19937 random(9);
    auto pick = [&](int64_t lo, int64_t hi) {
        return uint32_t(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    uint32_t remainderFast = 0, remainderSlow = 0;
    for (int k = 0; k < 2000; ++k) {
        uint32_t u = pick(0, 0xFFFFFF), v = pick(0, 0xFFFFFF), du = pick(-900, 900),
                 dv = pick(-900, 900), brightness = pick(256, 65024), step = pick(-300, 300);
        std::vector<uint16_t> fast(64), slow(64);
        spanfill::fillTexturedLit<false>(fast.data(), 0, 64, shade.data(), texels.data(), u, v, du,
                                         dv, brightness, step, remainderFast);
        remainderFast = spanfill::ditherRemainder(remainderFast, brightness, step, 64);
        for (int x = 0; x < 64; ++x) {
            uint32_t texel = texels[((v & 0xFF00) + (u >> 8)) & 0xFFFF];
            uint32_t h = brightness + remainderSlow;
            remainderSlow = h & 0x7FF;
            slow[x] = shade[(texel << 1) | levelOf(h)];
            u += du;
            v += dv;
            brightness += step;
        }
        ASSERT_EQ(fast, slow);
        ASSERT_EQ(remainderFast, remainderSlow);
    }
}
