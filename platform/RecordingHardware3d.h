#pragma once

#include <string>
#include <vector>

#include "platform/Hardware3d.h"

// The headless backend of the hardware 3D layer: it draws nothing but writes every call, with its
// arguments, to a log that tests read, and keeps every primitive. Clears do reach a 5-6-5 picture
// of its own, which is what reading back gives. Capabilities, texture formats and failures are
// set by the test.
namespace platform {

class RecordingHardware3d : public Hardware3d {
public:
    // One driver that can do everything, a 1024 x 768 desktop, and the formats 5-6-5, 4-4-4-4
    // and 1-5-5-5 (alpha at the top).
    RecordingHardware3d();

    Capabilities3d capabilities() override;
    uint32_t createDevice(int driver, int width, int height,
                          std::unique_ptr<Device3d>& out) override;

    // The log lines that begin with prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const;

    Capabilities3d caps;
    std::vector<PixelFormat3d> formats;

    // Failures to give: the next failDevices device creations, the z-buffer, the device start
    // and the format list.
    int failDevices = 0;
    uint32_t deviceFailure = result3d::outOfVideoMemory;
    bool failDepth = false;
    uint32_t startFailure = result3d::ok;
    uint32_t formatsFailure = result3d::ok;
    // Textures that may exist at once; creating one more fails.
    int textureLimit = 1 << 20;

    struct Draw {
        Primitive3d type;
        std::vector<TlVertex> vertices;
    };
    std::vector<std::string> calls;
    std::vector<Draw> draws;
    // The pixels of the last texture made with pixels.
    std::vector<uint16_t> lastTexture;
    int liveTextures = 0;
    int liveDevices = 0;

    void log(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace platform
