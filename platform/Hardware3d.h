#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The hardware 3D layer: a device that takes vertices already transformed to the screen and lit
// (pixel positions with a depth and a reciprocal depth, two colours and texture coordinates a
// vertex), draws them under a small set of render states into an off-screen target of its own,
// and reads the picture back as 5-6-5 pixels. The display device makes every decision over the
// capabilities that a backend reports; the backends are OpenGL 3.3 (platform/qt) and the
// recording one that tests use.
namespace platform {

// Result codes of the layer; 0 is success.
namespace result3d {
inline constexpr uint32_t ok = 0;
inline constexpr uint32_t outOfMemory = 0x8007000E;
inline constexpr uint32_t invalidParams = 0x80070057;
inline constexpr uint32_t unsupported = 0x80004001;
inline constexpr uint32_t generic = 0x80004005;
inline constexpr uint32_t outOfVideoMemory = 0x8876017C;
inline constexpr uint32_t surfaceLost = 0x887601C2;
}  // namespace result3d

// A 16-bit (or other) pixel format by its channel masks.
struct PixelFormat3d {
    int bits = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool rgb = true;       // false: luminance or another colour model
    bool palette = false;  // palette-indexed
    friend bool operator==(const PixelFormat3d&, const PixelFormat3d&) = default;
};

// What one driver of the backend can do.
struct Driver3d {
    std::string name;
    std::string description;
    bool rgbColourModel = true;       // false: a ramp or software device, never used
    bool perspectiveTextures = true;  // perspective-correct texturing
    bool texturesAgp = false;
    bool texturesSystem = false;
    bool texturesVideo = true;
    std::vector<int> depthBits;  // z-buffer depths it offers
    bool renders16 = true;       // into a 16-bit back buffer
    bool renders32 = true;
    int maxVertexCount = 0;
    int maxTextureSide = 0;  // 0: no limit stated
};

struct DisplayMode3d {
    int width = 0, height = 0, bits = 0, refresh = 0;
};

struct Capabilities3d {
    int desktopWidth = 0;
    int desktopHeight = 0;
    std::vector<Driver3d> drivers;
    std::vector<DisplayMode3d> modes;
};

// Render states and their values.
enum class RenderState : uint8_t {
    textureHandle,  // 0: untextured
    shadeMode,
    fillMode,
    texturePerspective,
    textureMapBlend,
    zWriteEnable,
    alphaBlendEnable,
    specularEnable,
    textureMag,
    textureMin,
    ditherEnable,
    antialias,
    fogEnable,
    fogColour,  // 0xAARRGGBB
    colourKeyEnable,
    alphaTestEnable,
    srcBlend,
    destBlend,
    stippledAlpha,
    zFunc,  // which depths pass against the z-buffer's
    count
};
namespace state3d {
inline constexpr uint32_t shadeFlat = 1, shadeGouraud = 2;
inline constexpr uint32_t fillPoint = 1, fillWireframe = 2, fillSolid = 3;
inline constexpr uint32_t filterNearest = 1, filterLinear = 2;
inline constexpr uint32_t blendZero = 1, blendOne = 2, blendSrcAlpha = 5, blendInvSrcAlpha = 6;
inline constexpr uint32_t mapModulate = 2, mapModulateAlpha = 4;
inline constexpr uint32_t compareLess = 2, compareLessEqual = 4;
}  // namespace state3d
const char* renderStateName(RenderState state);

// One transformed-and-lit vertex (32 bytes): screen position in pixels (pixel centres at whole
// numbers), depth 0..1, reciprocal view depth, colours as 0xAARRGGBB words (the specular alpha is
// the fog factor: 255 no fog), texture coordinates 0..1 across a texture.
struct TlVertex {
    float sx, sy, sz, rhw;
    uint32_t diffuse, specular;
    float tu, tv;
};
static_assert(sizeof(TlVertex) == 32);

// Points are single pixels, each at its vertex's position.
enum class Primitive3d : uint8_t { lineList, triangleList, triangleFan, pointList };

// A device and its target. Textures belong to the device and go with it.
class Device3d {
public:
    virtual ~Device3d() = default;

    // Set-up, in this order: the z-buffer (optional), the device itself, its texture formats.
    virtual uint32_t attachDepth(int bits) = 0;
    virtual uint32_t startDrawing() = 0;
    virtual uint32_t textureFormats(std::vector<PixelFormat3d>& out) = 0;

    // A texture of 16-bit pixels in one of the device's formats, rows top first; pixels may be
    // null (contents undefined). The handle is never 0.
    virtual uint32_t createTexture(int width, int height, const PixelFormat3d& format,
                                   const uint16_t* pixels, uint32_t& handle) = 0;
    virtual void releaseTexture(uint32_t handle) = 0;

    virtual uint32_t beginScene() = 0;
    virtual uint32_t endScene() = 0;
    // The rectangle (x0, y0)-(x1, y1), right and bottom exclusive and clipped to the target:
    // its colour (0xAARRGGBB) and/or its depth (to the farthest).
    virtual uint32_t clear(int x0, int y0, int x1, int y1, bool colour, uint32_t value,
                           bool depth) = 0;
    virtual void setRenderState(RenderState state, uint32_t value) = 0;
    virtual uint32_t drawPrimitive(Primitive3d type, const TlVertex* vertices, int count) = 0;
    // The picture, once everything asked is drawn, as 5-6-5 pixels (width x height from the
    // top-left corner, rows pitchBytes apart).
    virtual uint32_t readBack(uint16_t* pixels, int pitchBytes, int width, int height) = 0;
};

// A backend: what the display offers, and devices.
class Hardware3d {
public:
    virtual ~Hardware3d() = default;
    virtual Capabilities3d capabilities() = 0;
    // A device of the driver (an index into capabilities().drivers) over a target of that size,
    // without a z-buffer yet.
    virtual uint32_t createDevice(int driver, int width, int height,
                                  std::unique_ptr<Device3d>& out) = 0;
};

// The backend display devices are made over: the installed one, else one without 3D hardware
// whose desktop is as large as any.
Hardware3d& hardware3d();
// Installs a backend (null: back to the default). It must outlive the devices made over it.
void setHardware3d(Hardware3d* backend);
// The installed backend, or null when none is.
Hardware3d* installedHardware3d();

}  // namespace platform
