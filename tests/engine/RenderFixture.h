#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Cdd.h"
#include "engine/SoftRenderer.h"

// A software renderer drawing into a 5-6-5 memory back buffer, with the helpers the renderer
// tests share.
namespace testing_support {

inline constexpr uint16_t kBackground = 0x1234;

inline CrenderVertex vertex(int x, int y, float u = 0, float v = 0, float w = 1,
                            Ccolour colour = {0x80, 0x80, 0x80, 0xFF}, int fog = -1) {
    CrenderVertex r{};
    r.z = 1.0f / w;
    r.x = float(x) * r.z;
    r.y = float(y) * r.z;
    r.setScreen(x, y);
    r.u = u;
    r.v = v;
    r.colour = colour;
    r.reciprocalDepth = w;
    r.fogAlpha = fog;
    return r;
}

// The shade-table entry of a 5-6-5 target for 12-bit colour (r4, g4, b4) at a level, worked out
// from the level rule rather than read from the renderer.
inline uint16_t shade565(int r4, int g4, int b4, int level) {
    auto value = [&](int c4) {
        return level <= 15 ? c4 * level : 16 * c4 + (16 - c4) * (level - 16);
    };
    return uint16_t((value(r4) >> 3) << 11 | (value(g4) >> 2) << 5 | (value(b4) >> 3));
}

class RenderTest : public ::testing::Test {
protected:
    RenderTest() { makeTarget(64, 64); }

    void makeTarget(int width, int height) {
        device.SetFormat(width, height);
        renderer.init(width, height, device.pitch());
        renderer.setDevice(&device);
        renderer.setPixelFormat(device.redMask(), device.greenMask(), device.blueMask());
    }

    uint16_t* memory() {
        uint16_t* pixels = device.Lock();
        device.unlock();
        return pixels;
    }
    int stride() const { return device.pitch() / 2; }

    void clear(uint16_t pixel = kBackground) {
        uint16_t* p = memory();
        std::fill(p, p + size_t(stride()) * device.height(), pixel);
    }
    // Clear, then start a frame.
    void begin(uint16_t background = kBackground) {
        clear(background);
        renderer.beginFrame(1);
    }

    uint16_t& at(int x, int y) { return memory()[y * stride() + x]; }

    // Every pixel against the expected one, reporting the first few that differ.
    void expectImage(const std::function<uint16_t(int x, int y)>& expected) {
        int wrong = 0;
        for (int y = 0; y < device.height(); ++y) {
            for (int x = 0; x < device.width(); ++x) {
                uint16_t want = expected(x, y);
                if (at(x, y) != want && ++wrong <= 8)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << at(x, y)
                                  << ", expected " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    Cdd device;
    CsoftRenderer renderer;
};

}  // namespace testing_support
