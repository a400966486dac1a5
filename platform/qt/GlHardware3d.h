#pragma once

#include <memory>
#include <string>

#include "platform/Hardware3d.h"

namespace platform {

struct GlContext;

// The hardware 3D layer over OpenGL 3.3 (Mesa where there is no GPU), through Qt: one context on
// an off-screen surface, and for each device a framebuffer of the back buffer's size with a
// 24-bit depth buffer, drawn by one shader pair that follows the fixed rules of the render
// states. Needs a QGuiApplication.
//
// It reports the desktop (the primary screen) in any case, and one driver only when asked to
// look for OpenGL and a 3.3 context can be had.
class GlHardware3d : public Hardware3d {
public:
    explicit GlHardware3d(bool lookForOpenGl);
    ~GlHardware3d() override;

    Capabilities3d capabilities() override;
    uint32_t createDevice(int driver, int width, int height,
                          std::unique_ptr<Device3d>& out) override;

    // The OpenGL renderer's name ("llvmpipe ..."), empty without OpenGL 3.3.
    std::string rendererName() const;

private:
    bool lookForOpenGl_;
    bool looked_ = false;
    std::unique_ptr<GlContext> context_;
};

}  // namespace platform
