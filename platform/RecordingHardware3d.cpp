/*
 * Stands in for 3D hardware: the calls made on it and its devices become text lines in one shared
 * log, and their results come from fields a test sets beforehand. createDevice makes devices that
 * hold a reference to the recorder and write their calls, primitives and texture counts into it,
 * so the recorder must outlive them. Each device has its own picture, which clear paints and
 * readBack copies out.
 */
#include "platform/RecordingHardware3d.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace platform {

namespace {

// Text beyond 159 characters is cut off. The values pass through C variable arguments, so a string
// must be given as a const char*, not as a std::string.
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

const char* primitiveName(Primitive3d type) {
    switch (type) {
        case Primitive3d::lineList:
            return "lineList";
        case Primitive3d::triangleList:
            return "triangleList";
        case Primitive3d::triangleFan:
            return "triangleFan";
        case Primitive3d::pointList:
            return "pointList";
    }
    return "?";
}

class RecordingDevice : public Device3d {
public:
    RecordingDevice(RecordingHardware3d& owner, int width, int height)
        : owner_(owner), width_(width), height_(height), picture_(size_t(width) * height, 0) {
        ++owner_.liveDevices;
    }
    ~RecordingDevice() override {
        owner_.log("releaseDevice");
        // Textures not released one by one go with their device, so the shared count still comes
        // out right.
        owner_.liveTextures -= int(textures_.size());
        --owner_.liveDevices;
    }

    uint32_t attachDepth(int bits) override {
        // The line is logged before the failure is decided, so refused calls show in the log as
        // well.
        owner_.log(format("attachDepth %d", bits));
        if (owner_.failDepth) return result3d::outOfVideoMemory;
        depth_ = true;
        return result3d::ok;
    }
    uint32_t startDrawing() override {
        owner_.log("startDrawing");
        return owner_.startFailure;
    }
    uint32_t textureFormats(std::vector<PixelFormat3d>& out) override {
        owner_.log("textureFormats");
        // On a failure the caller's list is left as it was.
        if (owner_.formatsFailure) return owner_.formatsFailure;
        out = owner_.formats;
        return result3d::ok;
    }
    uint32_t createTexture(int width, int height, const PixelFormat3d& f, const uint16_t* pixels,
                           uint32_t& handle) override {
        // The limit covers the textures of all devices together, while handles are numbered per
        // device from 1 and not used again. With a limit of 1, the first texture gets 1, a second
        // is refused with handle 0, and after releasing the first the next gets 2.
        const bool refused = owner_.liveTextures >= owner_.textureLimit;
        handle = refused ? 0 : ++lastHandle_;
        owner_.log(format("createTexture %dx%d %x/%x/%x/%x%s -> %u", width, height, f.red, f.green,
                          f.blue, f.alpha, pixels ? "" : " empty", handle));
        if (refused) return result3d::outOfVideoMemory;
        // The rows are read as lying directly after each other, width * height pixels with no
        // padding.
        if (pixels) owner_.lastTexture.assign(pixels, pixels + size_t(width) * size_t(height));
        textures_.insert(handle);
        ++owner_.liveTextures;
        return result3d::ok;
    }
    void releaseTexture(uint32_t handle) override {
        owner_.log(format("releaseTexture %u", handle));
        // An unknown or already released handle erases nothing, and the count stays.
        if (textures_.erase(handle)) --owner_.liveTextures;
    }
    uint32_t beginScene() override {
        owner_.log("beginScene");
        return result3d::ok;
    }
    uint32_t endScene() override {
        owner_.log("endScene");
        return result3d::ok;
    }
    uint32_t clear(int x0, int y0, int x1, int y1, bool colour, uint32_t value,
                   bool depth) override {
        // The inner text is a temporary that lives until the whole log call ends, so its c_str()
        // stays valid while it is formatted.
        owner_.log(format("clear %d %d %d %d%s%s", x0, y0, x1, y1,
                          colour ? format(" colour %08x", value).c_str() : "",
                          depth ? " depth" : ""));
        if (!colour) return result3d::ok;
        // Packs 8-8-8 into 5-6-5 by dropping the low bits of each part and the top byte: 0xFF8040
        // gives 0xF800, 0x0400 and 0x0008, together 0xFC08.
        const auto pixel =
            uint16_t((value >> 8 & 0xF800) | (value >> 5 & 0x07E0) | (value >> 3 & 0x001F));
        // The rectangle is clipped to the picture, and its right and bottom edges are not painted.
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x)
                picture_[size_t(y) * width_ + x] = pixel;
        return result3d::ok;
    }
    void setRenderState(RenderState state, uint32_t value) override {
        owner_.log(format("state %s %u", renderStateName(state), value));
    }
    uint32_t drawPrimitive(Primitive3d type, const TlVertex* vertices, int count) override {
        owner_.log(format("draw %s %d", primitiveName(type), count));
        // The vertices are copied, so the record keeps its values when the caller reuses its
        // array.
        owner_.draws.push_back({type, std::vector<TlVertex>(vertices, vertices + count)});
        return result3d::ok;
    }
    uint32_t readBack(uint16_t* pixels, int pitchBytes, int width, int height) override {
        owner_.log(format("readBack %dx%d", width, height));
        // Only the area both sizes share is copied; the rest of the caller's buffer keeps its
        // contents. The pitch is in bytes, hence the step through char*: at a pitch of 2048, row 1
        // of a 640-pixel picture starts at byte 2048, not 1280.
        for (int y = 0; y < std::min(height, height_); ++y)
            std::copy_n(&picture_[size_t(y) * width_], std::min(width, width_),
                        reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(pixels) +
                                                    ptrdiff_t(y) * pitchBytes));
        return result3d::ok;
    }

private:
    RecordingHardware3d& owner_;
    int width_, height_;
    bool depth_ = false;
    std::vector<uint16_t> picture_;
    std::set<uint32_t> textures_;
    uint32_t lastHandle_ = 0;
};

}  // namespace

RecordingHardware3d::RecordingHardware3d() {
    caps.desktopWidth = 1024;
    caps.desktopHeight = 768;
    Driver3d driver;
    driver.name = "Recording";
    driver.description = "Recording device";
    driver.depthBits = {16, 24};
    driver.maxVertexCount = 65536;
    caps.drivers.push_back(driver);
    caps.modes.push_back({640, 480, 16, 60});
    formats = {
        {16, 0xF800, 0x07E0, 0x001F, 0},
        {16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    };
}

Capabilities3d RecordingHardware3d::capabilities() {
    log("capabilities");
    return caps;
}

uint32_t RecordingHardware3d::createDevice(int driver, int width, int height,
                                           std::unique_ptr<Device3d>& out) {
    log(format("createDevice %d %dx%d", driver, width, height));
    // The forced failures come before the size check, so even a call with a bad size uses one up.
    // With failDevices at 2, two calls fail and the third goes through.
    if (failDevices > 0) {
        --failDevices;
        return deviceFailure;
    }
    if (width <= 0 || height <= 0) return result3d::invalidParams;
    out = std::make_unique<RecordingDevice>(*this, width, height);
    return result3d::ok;
}

// The prefix is plain text, not a call name: "create" finds both createDevice and createTexture
// lines, and an empty prefix finds all.
std::vector<std::string> RecordingHardware3d::callsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    return out;
}

}  // namespace platform
