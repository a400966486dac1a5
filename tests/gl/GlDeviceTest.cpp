// The OpenGL backend of the hardware 3D layer on its own.
#include <gtest/gtest.h>

#include "platform/qt/GlHardware3d.h"
#include "tests/gl/GlTest.h"

TEST(GlDevice, ReportsOneDriverAndClears) {
    platform::GlHardware3d opengl(true);
    const platform::Capabilities3d caps = opengl.capabilities();
    SKIP_WITHOUT_OPENGL(!caps.drivers.empty());
    ASSERT_EQ(caps.drivers.size(), 1u);
    EXPECT_FALSE(opengl.rendererName().empty());
    std::unique_ptr<platform::Device3d> device;
    ASSERT_EQ(opengl.createDevice(0, 5, 3, device), 0u);
    ASSERT_EQ(device->attachDepth(24), 0u);
    ASSERT_EQ(device->startDrawing(), 0u);
    device->clear(0, 0, 5, 3, true, 0xFF000000, true);
    device->clear(1, 1, 3, 2, true, 0xFFFF8010, false);
    uint16_t pixels[3][6] = {};
    ASSERT_EQ(device->readBack(&pixels[0][0], 12, 5, 3), 0u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixels[y][x], y == 1 && (x == 1 || x == 2) ? 0xFC02 : 0) << x << "," << y;
    // Without looking for OpenGL there is no driver, only the desktop.
    platform::GlHardware3d none(false);
    EXPECT_TRUE(none.capabilities().drivers.empty());
}
