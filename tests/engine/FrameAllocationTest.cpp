// Counts allocations made while a frame is drawn: the renderer must make none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/RenderFixture.h"
#include "tests/foundation/TgaFixture.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<int> g_allocations{0};

}  // namespace

// The replaceable global allocation functions, forwarding to the C allocator (the only one
// underneath) and counting while asked to. The compiler cannot see that new and delete here
// are a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

using namespace testing_support;

TEST_F(RenderTest, DrawingAFrameAllocatesNothing) {
    TempFolder folder;
    writeFile("t.tga", solidTga(256, 256, {0x40, 0x80, 0xC0, 0}));
    ASSERT_EQ(renderer.loadTexture(1, "t.tga"), 1);
    g_allocations = 0;
    g_counting = true;
    renderer.setClip(0, 0, 63, 63);
    renderer.beginFrame(1);
    for (uint32_t flags = 0; flags < 0x20; ++flags) {
        for (int k = 0; k < 8; ++k)
            renderer.drawQuad(flags, vertex(k, 0, 0, 0), vertex(64, k * 3, 256, 0, 0.5f),
                              vertex(60 - k, 64, 256, 256), vertex(0, 50, 0, 256, 0.7f), 1,
                              makeColour(0x80, 0x40, 0x20));
        renderer.drawLine(flags, vertex(0, 0), vertex(63, 40), makeColour(1, 2, 3));
        renderer.drawMarker(10, 10, makeColour(1, 2, 3));
    }
    renderer.endFrame();
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
}
