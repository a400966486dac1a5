#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RenderVertex.h"
#include "foundation/Colour.h"
#include "foundation/PixelMask.h"
#include "platform/Hardware3d.h"

namespace platform {
class TextContext;
class ViewSurface;
}  // namespace platform

// The display device: the one back buffer that every view shares, and, when a 3D driver is
// chosen, the hardware 3D device with its z-buffer and texture slots.
//
// The back buffer always lives in memory as 16-bit pixels (red 0xF800, green 0x07E0, blue
// 0x001F) with a pitch that is a multiple of 4 bytes; the software renderer draws there. With a
// 3D device the picture is drawn by the hardware into its own target: whoever reads or presents
// the back buffer (Lock, getDC, Show, showInWindow) first gets it read back into memory, so that
// overlay text and presenting stay one path.
//
// Every decision (which driver, how large, which z-buffer and texture formats, how many slots) is
// made over the capabilities that the hardware 3D backend reports. A failure other than a lost
// surface ends the program through Directdrawerror.
class Cdd {
public:
    // Largest back buffer side, as no desktop is larger.
    static constexpr int kMaxSide = 8192;
    static constexpr int kMaxDrivers = 16;
    static constexpr int kMaxModes = 256;
    static constexpr int kTextureSlots = 64;
    static constexpr int kCachedTextures = 32;
    static constexpr int kNameLength = 30;
    static constexpr int kDescriptionLength = 50;

    // A recorded driver: one that draws in RGB with perspective-correct texturing.
    struct Driver {
        std::string name;         // at most kNameLength characters
        std::string description;  // at most kDescriptionLength characters
        platform::Driver3d caps;
        int index = 0;  // the backend's own number for it
        int present = 0;
        int agp = 0, systemMemory = 0, videoMemory = 0;
        int zBuffer = 0;
        int renders16 = 0, renders32 = 0;
        int maxVertexCount = 0;
    };
    struct DisplayMode {
        int width, height, bits, refresh;
    };
    struct TextureSlot {
        std::string file;  // the whole path; empty when the slot has no image
        uint32_t handle = 0;
        int alpha = 0;  // 1: a 32-bit image in the alpha format
    };

    // Over the installed hardware 3D backend (platform::hardware3d()).
    Cdd();
    explicit Cdd(platform::Hardware3d& backend);
    ~Cdd();
    Cdd(const Cdd&) = delete;
    Cdd& operator=(const Cdd&) = delete;

    // Builds the display for a window: a back buffer of that size (windowed: no larger than the
    // desktop; each side within 0..kMaxSide), and unless no3d has bit 0 set, a 3D device with
    // its z-buffer and texture slots. A 3D device that cannot be made for a window restarts the
    // whole set-up once without 3D. Fatal while the back buffer is locked.
    void SetFormat(platform::ViewSurface* window, int width, int height, int bpp, int fullscreen,
                   int no3d);
    // A memory back buffer without 3D, bound to no window.
    void SetFormat(int width, int height) { SetFormat(nullptr, width, height, 16, 0, 1); }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_pitch; }  // bytes
    uint32_t redMask() const { return m_red.mask; }
    uint32_t greenMask() const { return m_green.mask; }
    uint32_t blueMask() const { return m_blue.mask; }
    platform::ViewSurface* hwnd() const { return m_window; }
    int isWindowed() const { return m_windowed; }
    int refreshRate() const { return m_refresh; }

    // 1 when a 3D driver is chosen; canDoWindow: and it renders into a 16-bit back buffer.
    int has3d() const { return m_driver >= 0 ? 1 : 0; }
    int canDoWindow() const;
    int chosenDriver() const { return m_driver; }
    int driverCount() const { return int(m_drivers.size()); }
    const Driver& driver(int index) const { return m_drivers[size_t(index)]; }
    const std::vector<DisplayMode>& displayModes() const { return m_modes; }
    // Bits of the z-buffer, 0 without one.
    int zBufferDepth() const { return m_zBufferBits; }
    // The three texture formats: 0 without alpha, 1 with the widest alpha up to 8 bits (a 4-bit
    // one once found stays), 2 with alpha, a 1-bit one once found staying. bits 0: none.
    const platform::PixelFormat3d& textureFormat(int k) const { return m_textureFormats[k]; }

    // The back buffer's memory, or null when there is none; fatal when already locked.
    uint16_t* Lock();
    void unlock() { m_locked = 0; }
    int isLocked() const { return m_locked; }

    // Fills (x0, y0)-(x1, y1), right and bottom exclusive, clipped to the back buffer; with a 3D
    // device, a clear of that rectangle of its target. Fatal while locked.
    void FillRectangle(int x0, int y0, int x1, int y1, Ccolour colour);
    // The colour as a back-buffer pixel.
    uint32_t packColour(Ccolour colour) const;
    // Presents the back buffer in the display's window; fatal while locked.
    void Show();
    // Copies the back buffer from (x, y) into a view window's client area, inside a one-pixel
    // border; what the buffer does not hold stays as it was.
    void showInWindow(int x, int y, platform::ViewSurface* window);
    // A context for overlay text over the back buffer, or null without one; valid until
    // releaseDC.
    platform::TextContext* getDC();
    void releaseDC();

    // The failure handler. A lost surface is restored and the caller goes on; anything else
    // shows "Direct Draw Error" with the failing step (context, may be null) and the code,
    // releases the display and ends the program with a non-zero code.
    void Directdrawerror(uint32_t result, const char* context);
    // The text that the error box gives a result code.
    static const char* describe(uint32_t result);

    static int maskWidth(uint32_t mask) { return ::maskWidth(mask); }
    static int maskShift(uint32_t mask) { return ::maskShift(mask); }

    // What Directdrawerror calls to end the program (std::exit by default); tests observe it.
    using ExitFunction = void (*)(int code);
    static void setExitFunction(ExitFunction exitFunction);
    static constexpr int kFailureExitCode = 1;

    // The render settings the 3D renderer draws with.
    void setFogColour(Ccolour colour) { m_fogColour = colour; }
    Ccolour fogColour() const { return m_fogColour; }
    void setFogEnable(int on) { m_fogEnable = on; }
    int fogEnable() const { return m_fogEnable; }
    void setTextureFiltering(int on) { m_filtering = on; }
    int textureFiltering() const { return m_filtering; }
    void setDither(int on) { m_dither = on; }
    int dither() const { return m_dither; }

    // Frames of the 3D device; without a chosen driver they do nothing and answer 0.
    // beginRender: optional z-buffer clear, the scene begins, default render states.
    void beginRender(int clearDepth);
    void clearZBuffer();
    // Scene ended and begun again around texture loads in the middle of a frame.
    void endScene();
    void resumeRender();
    uint32_t endRender();
    // Nothing is ever lost here: the texture slots are loaded again. 0.
    uint32_t restoreSurfaces();
    // How many size x size textures the device can hold (at most 64), 0 without a driver.
    int countLoadableTexture(int size);
    int textureSlotCount() const { return m_slotCount; }
    const TextureSlot& textureSlot(int slot) const { return m_slots[size_t(slot)]; }

    // Drawing through the 3D device: positions in target pixels.
    void setDefaultRenderStates();
    void setPrimitiveState(uint32_t flags, int slot);
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour);
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot, Ccolour colour);
    // Opaque, untextured and unfogged, in the colour.
    void drawLine(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b, Ccolour colour);
    // One pixel of the back buffer's format, over what was drawn before it in the scene and
    // under what follows.
    void putPixel(int x, int y, uint16_t pixel);

    // Binds an image file to a slot and loads it: 1 when loaded. A file that does not open
    // empties the slot's name.
    int setTextureFile(int slot, std::string_view path);
    // Loads the slot's file into a texture: 1 when loaded.
    int loadTexture(int slot);
    // Every slot's texture released; the files stay bound.
    void releaseTextureSlots();
    void releaseTextureCache();
    void forgetCachedTexture(int slot);

private:
    struct CachedTexture {
        std::string file;
        std::vector<uint16_t> pixels;  // the first entry's: the staging image of a load
    };
    enum class Placement { none, agp, video, system };

    void construct();
    void recordDrivers(const platform::Capabilities3d& caps);
    void recordModes(const platform::Capabilities3d& caps);
    int chooseDriver(int no3d, int fullscreen) const;
    int fullscreenRefresh() const;
    void chooseTextureFormats(const std::vector<platform::PixelFormat3d>& formats);
    int createZBuffer();
    Placement texturePlacement() const;
    void releaseSlot(TextureSlot& slot);
    void releaseSurfaces();
    void allocateBackBuffer(int width, int height);
    // The hardware's picture into memory, when it drew since the last time.
    void readBackIfDrawn();
    bool drawing() const { return m_lpD3DDevice && m_deviceStarted && m_driver >= 0; }
    // Lines and pixels: untextured, opaque and unfogged whatever the last primitive left; the
    // state memory says so, so that the next primitive sends its own states again.
    void setOverlayStates(bool depthWrites);
    // A colour as the back buffer holds it, and a back-buffer pixel as a colour: whole steps of
    // each channel, which the hardware's dithering leaves as they are.
    Ccolour asStored(Ccolour colour) const;
    // Shaded faces are lit as the software renderer lights them: the level of a vertex colour
    // (ShadeLevels.h), and what a texel or a face colour becomes at that level.
    int vertexLevel(Ccolour vertex, uint32_t flags) const;
    void litTexel(int level, Ccolour& diffuse, Ccolour& specular) const;
    Ccolour litColour(Ccolour face, int level) const;
    Ccolour pixelColour(uint32_t pixel) const;
    uint32_t primitiveFlags(uint32_t flags, int slot, const CrenderVertex* const* corners,
                            int n) const;
    void drawPolygon(platform::Primitive3d type, uint32_t flags,
                     const CrenderVertex* const* corners, int n, int slot, Ccolour colour);

    platform::Hardware3d& m_backend;
    std::unique_ptr<platform::Device3d> m_lpD3DDevice;
    bool m_deviceStarted = false;
    int m_desktopWidth = 0, m_desktopHeight = 0;

    std::vector<Driver> m_drivers;
    std::vector<DisplayMode> m_modes;

    platform::ViewSurface* m_window = nullptr;
    int m_width = 0, m_height = 0, m_bpp = 16;
    int m_fullscreen = 0, m_windowed = 1;
    int m_driver = -1;
    int m_refresh = 0;
    int m_zBufferBits = 0;

    std::vector<uint16_t> m_pixels;
    int m_pitch = 0;
    ChannelMask m_red{0xF800};
    ChannelMask m_green{0x07E0};
    ChannelMask m_blue{0x001F};
    int m_locked = 0;
    std::unique_ptr<platform::TextContext> m_dc;
    bool m_drawn = false;  // the hardware drew since its picture was last read back

    std::array<platform::PixelFormat3d, 3> m_textureFormats{};
    std::array<TextureSlot, kTextureSlots> m_slots{};
    int m_slotCount = 0;
    std::array<CachedTexture, kCachedTextures> m_textureCache{};

    Ccolour m_fogColour{0, 0, 0, 64};
    int m_fogEnable = 0;
    int m_filtering = 1;
    int m_dither = 1;

    // Render-state memory of the scene: the last primitive's flags, the slot whose texture is
    // set, the last specular switch, and whether a line or pixel switched the fog or the depth
    // writes off or took its own depth test.
    uint32_t m_lastFlags = 0;
    int m_slotSet = -1;
    int m_lastSpecular = 0;
    bool m_fogOffForOverlay = false;
    bool m_depthOffForOverlay = false;
    bool m_overlayDepthTest = false;
};
