#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BackBufferFormat.h"
#include "engine/DeviceDrawing.h"
#include "engine/RenderVertex.h"
#include "engine/TextureSlots.h"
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
    static constexpr int kTextureSlots = CtextureSlots::kTextureSlots;
    static constexpr int kCachedTextures = CtextureSlots::kCachedTextures;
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
    using TextureSlot = CtextureSlots::Slot;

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
    uint32_t redMask() const { return m_format.red.mask; }
    uint32_t greenMask() const { return m_format.green.mask; }
    uint32_t blueMask() const { return m_format.blue.mask; }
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
    const platform::PixelFormat3d& textureFormat(int k) const { return m_textures.format(k); }

    // The back buffer's memory, or null when there is none; fatal when already locked.
    uint16_t* Lock();
    void unlock() { m_locked = 0; }
    int isLocked() const { return m_locked; }

    // Fills (x0, y0)-(x1, y1), right and bottom exclusive, clipped to the back buffer; with a 3D
    // device, a clear of that rectangle of its target. Fatal while locked.
    void FillRectangle(int x0, int y0, int x1, int y1, Ccolour colour);
    // The colour as a back-buffer pixel.
    uint32_t packColour(Ccolour colour) const { return m_format.pack(colour); }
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
    void setFogColour(Ccolour colour) { m_drawing.setFogColour(colour); }
    Ccolour fogColour() const { return m_drawing.fogColour(); }
    void setFogEnable(int on) { m_drawing.setFogEnable(on); }
    int fogEnable() const { return m_drawing.fogEnable(); }
    void setTextureFiltering(int on) { m_drawing.setTextureFiltering(on); }
    int textureFiltering() const { return m_drawing.textureFiltering(); }
    void setDither(int on) { m_drawing.setDither(on); }
    int dither() const { return m_drawing.dither(); }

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
    int textureSlotCount() const { return m_textures.count(); }
    const TextureSlot& textureSlot(int slot) const { return m_textures.slot(slot); }

    // Drawing through the 3D device (CdeviceDrawing): positions in target pixels. What is drawn
    // there is read back before the back buffer is next read.
    void setDefaultRenderStates() { m_drawing.setDefaultRenderStates(); }
    void setPrimitiveState(uint32_t flags, int slot) { m_drawing.setPrimitiveState(flags, slot); }
    void drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                      const CrenderVertex& c, int slot, Ccolour colour) {
        if (m_drawing.drawTriangle(flags, a, b, c, slot, colour)) m_drawn = true;
    }
    void drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                  const CrenderVertex& c, const CrenderVertex& d, int slot, Ccolour colour) {
        if (m_drawing.drawQuad(flags, a, b, c, d, slot, colour)) m_drawn = true;
    }
    void drawLine(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b, Ccolour colour) {
        if (m_drawing.drawLine(flags, a, b, colour)) m_drawn = true;
    }
    void putPixel(int x, int y, uint16_t pixel) {
        if (m_drawing.putPixel(x, y, pixel)) m_drawn = true;
    }

    // Binds an image file to a slot and loads it: 1 when loaded. A file that does not open
    // empties the slot's name.
    int setTextureFile(int slot, std::string_view path);
    // Loads the slot's file into a texture: 1 when loaded.
    int loadTexture(int slot);
    // Every slot's texture released; the files stay bound.
    void releaseTextureSlots() { m_textures.releaseAll(m_lpD3DDevice.get()); }
    void releaseTextureCache() { m_textures.releaseCache(); }
    void forgetCachedTexture(int slot) { m_textures.forgetCached(slot); }

private:
    void recordDrivers(const platform::Capabilities3d& caps);
    void recordModes(const platform::Capabilities3d& caps);
    int chooseDriver(int no3d, int fullscreen) const;
    int fullscreenRefresh() const;
    int createZBuffer();
    // The 3D device as the texture slots see it.
    CtextureSlots::Device textureDevice() const;
    // A texture the device refused ends the program, as every other device failure does.
    int reportTextureFailure(int loaded, uint32_t failure);
    void releaseSurfaces();
    void allocateBackBuffer(int width, int height);
    // The hardware's picture into memory, when it drew since the last time.
    void readBackIfDrawn();
    bool drawing() const { return m_lpD3DDevice && m_deviceStarted && m_driver >= 0; }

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
    CbackBufferFormat m_format;
    int m_locked = 0;
    std::unique_ptr<platform::TextContext> m_dc;
    bool m_drawn = false;  // the hardware drew since its picture was last read back

    CtextureSlots m_textures;

    // After the slots and the format, which it reads.
    CdeviceDrawing m_drawing{m_textures, m_format};
};
