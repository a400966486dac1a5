#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Colour.h"
#include "foundation/PixelMask.h"

namespace platform {
class TextContext;
class ViewSurface;
}  // namespace platform

// The display device: its one back buffer, shared by every view, lives in memory as 16-bit
// pixels (red 0xF800, green 0x07E0, blue 0x001F) with a pitch that is a multiple of 4 bytes.
// The renderers draw into it; presenting it is the platform's business.
//
// A device failure other than a lost surface ends the program through Directdrawerror.
class Cdd {
public:
    // Largest back buffer side, as no desktop is larger.
    static constexpr int kMaxSide = 8192;

    Cdd();
    ~Cdd();
    Cdd(const Cdd&) = delete;
    Cdd& operator=(const Cdd&) = delete;

    // Builds the back buffer for that size, each side clamped to 0..kMaxSide. Fatal while the
    // back buffer is locked.
    void SetFormat(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int pitch() const { return m_pitch; }  // bytes
    uint32_t redMask() const { return m_red.mask; }
    uint32_t greenMask() const { return m_green.mask; }
    uint32_t blueMask() const { return m_blue.mask; }

    // The back buffer's memory, or null when there is none; fatal when already locked.
    uint16_t* Lock();
    void unlock() { m_locked = 0; }
    int isLocked() const { return m_locked; }

    // Fills (x0, y0)-(x1, y1), right and bottom exclusive, clipped to the back buffer. Fatal
    // while locked.
    void FillRectangle(int x0, int y0, int x1, int y1, Ccolour colour);
    // The colour as a back-buffer pixel.
    uint32_t packColour(Ccolour colour) const;
    // Presents the back buffer; fatal while locked.
    void Show();
    // Copies the back buffer from (x, y) into a view window's client area, inside a one-pixel
    // border; what the buffer does not hold stays as it was.
    void showInWindow(int x, int y, platform::ViewSurface* window);
    // A context for overlay text over the back buffer, or null without one; valid until
    // releaseDC.
    platform::TextContext* getDC();
    void releaseDC();

    // The failure handler: shows "Direct Draw Error" with the failing step (context, may be
    // null) and the code, releases the back buffer and ends the program with a non-zero code.
    [[noreturn]] void Directdrawerror(uint32_t result, const char* context);

    static int maskWidth(uint32_t mask) { return ::maskWidth(mask); }
    static int maskShift(uint32_t mask) { return ::maskShift(mask); }

    // What Directdrawerror calls to end the program (std::exit by default); tests observe it.
    using ExitFunction = void (*)(int code);
    static void setExitFunction(ExitFunction exitFunction);
    static constexpr int kFailureExitCode = 1;

private:
    void release();

    std::vector<uint16_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    ChannelMask m_red{0xF800};
    ChannelMask m_green{0x07E0};
    ChannelMask m_blue{0x001F};
    int m_locked = 0;
    std::unique_ptr<platform::TextContext> m_dc;
};
