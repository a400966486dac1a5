/*
 * Keeps one borrowed backend pointer for the whole program and falls back to a built-in backend
 * while it is null, so hardware3d() always has an object to return. Nothing here deletes an
 * installed backend; its owner must uninstall it with null before destroying it.
 */
#include "platform/Hardware3d.h"

#include <iterator>

namespace platform {

namespace {

// No 3D hardware, and a desktop larger than any back buffer.
class NoHardware3d : public Hardware3d {
public:
    Capabilities3d capabilities() override {
        Capabilities3d caps;
        // 65536 pixels a side. The driver list stays empty, so no driver index is valid for
        // createDevice.
        caps.desktopWidth = caps.desktopHeight = 1 << 16;
        return caps;
    }
    uint32_t createDevice(int, int, int, std::unique_ptr<Device3d>&) override {
        return result3d::unsupported;
    }
};

NoHardware3d g_none;
Hardware3d* g_backend = nullptr;

}  // namespace

const char* renderStateName(RenderState state) {
    static constexpr const char* kNames[] = {
        "textureHandle",   "shadeMode",    "fillMode",         "texturePerspective",
        "textureMapBlend", "zWriteEnable", "alphaBlendEnable", "specularEnable",
        "textureMag",      "textureMin",   "ditherEnable",     "antialias",
        "fogEnable",       "fogColour",    "colourKeyEnable",  "alphaTestEnable",
        "srcBlend",        "destBlend",    "stippledAlpha",    "zFunc",
    };
    // Names match states by position: this catches a missing name, but not a changed order.
    static_assert(std::size(kNames) == size_t(RenderState::count));
    const auto index = size_t(state);
    return index < std::size(kNames) ? kNames[index] : "?";
}

Hardware3d& hardware3d() {
    return g_backend ? *g_backend : g_none;
}

void setHardware3d(Hardware3d* backend) {
    g_backend = backend;
}

Hardware3d* installedHardware3d() {
    return g_backend;
}

}  // namespace platform
