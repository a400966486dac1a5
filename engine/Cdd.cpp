// The display device: its set-up over the backend's capabilities, the back buffer in memory,
// presenting, and the failure handler.
#include "engine/Cdd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/DebugPrint.h"
#include "platform/TextContext.h"
#include "platform/Ui.h"
#include "platform/ViewSurface.h"

namespace {

// Null until setExitFunction is called; Directdrawerror then ends the program with std::exit
// alone.
Cdd::ExitFunction g_exit = nullptr;

bool offers(const std::vector<int>& depths, int bits) {
    return std::find(depths.begin(), depths.end(), bits) != depths.end();
}

}  // namespace

void Cdd::setExitFunction(ExitFunction exitFunction) {
    g_exit = exitFunction;
}

Cdd::Cdd() : Cdd(platform::hardware3d()) {}

// Drivers and modes are recorded once, here; each SetFormat chooses among them without asking for
// the capabilities again. The backend is held by reference and must outlive this object.
Cdd::Cdd(platform::Hardware3d& backend) : m_backend(backend) {
    debugPrint("Cdd::Cdd\n");
    debugPrint("Cdd:Directdrawcreate %x\n", 0);
    const platform::Capabilities3d caps = m_backend.capabilities();
    m_desktopWidth = caps.desktopWidth;
    m_desktopHeight = caps.desktopHeight;
    recordDrivers(caps);
    recordModes(caps);
}

Cdd::~Cdd() {
    debugPrint("Cdd::~Cdd\n");
    if (m_locked) Directdrawerror(0, "Cdd::~Cdd Surface locked");
    // Textures go before the device, because releaseTextureSlots passes on the device pointer that
    // releaseSurfaces resets.
    releaseTextureSlots();
    releaseSurfaces();
}

void Cdd::recordDrivers(const platform::Capabilities3d& caps) {
    for (size_t i = 0; i < caps.drivers.size(); ++i) {
        const platform::Driver3d& d = caps.drivers[i];
        // Ramp and software devices are no use; nor is a device without perspective-correct
        // texturing.
        if (!d.rgbColourModel || !d.perspectiveTextures) continue;
        Driver r;
        r.name = d.name.substr(0, kNameLength);
        r.description = d.description.substr(0, kDescriptionLength);
        r.caps = d;
        // The position in m_drivers differs from the backend's number once a driver has been
        // skipped: if backend driver 0 is refused, driver 1 is stored at position 0 with index 1.
        // createDevice needs this index.
        r.index = int(i);
        r.present = 1;
        debugPrint("Enum Driver %d %s %s\n", int(m_drivers.size()), r.description.c_str(),
                   r.name.c_str());
        r.agp = d.texturesAgp;
        r.systemMemory = d.texturesSystem;
        r.videoMemory = d.texturesVideo;
        r.zBuffer = !d.depthBits.empty();
        r.renders16 = d.renders16;
        r.renders32 = d.renders32;
        r.maxVertexCount = d.maxVertexCount;
        debugPrint("can manage AGP %d\n", r.agp);
        debugPrint("can manage system memory %d\n", r.systemMemory);
        debugPrint("can manage video memory %d\n", r.videoMemory);
        debugPrint("can manage Zbuffer %d\n", r.zBuffer);
        debugPrint("can do window %d\n", r.renders16);
        debugPrint("Max vertex count %d\n", r.maxVertexCount);
        // r is moved from here, so its strings are printed before this point. The limit is tested
        // after the push, so the list never exceeds kMaxDrivers.
        m_drivers.push_back(std::move(r));
        if (int(m_drivers.size()) == kMaxDrivers) {
            debugPrint("Stopping enumaration : DDDRIVERMAX reached \n");
            break;
        }
    }
}

void Cdd::recordModes(const platform::Capabilities3d& caps) {
    for (const platform::DisplayMode3d& m : caps.modes) {
        if (int(m_modes.size()) >= kMaxModes) break;
        // Only 15-bit and 16-bit modes are kept, as the back buffer has 16-bit pixels.
        if (m.width <= 0 || m.height <= 0 || (m.bits != 15 && m.bits != 16)) continue;
        debugPrint("Enum Video Mode : %d bbp %dx%d rate:%d\n", m.bits, m.width, m.height,
                   m.refresh);
        m_modes.push_back({m.width, m.height, m.bits, m.refresh});
    }
    // In 64 bits: large widths would overflow the key.
    auto key = [](const DisplayMode& m) {
        // 640 x 480 at 60 gives 6404800060, already beyond 32 bits. The bit depth is not part of
        // the key, so modes that differ only in depth keep the backend's order through the stable
        // sort.
        return int64_t(m.width) * 10000000 + int64_t(m.height) * 10000 + m.refresh;
    };
    std::stable_sort(m_modes.begin(), m_modes.end(),
                     [&](const DisplayMode& a, const DisplayMode& b) { return key(a) < key(b); });
}

int Cdd::canDoWindow() const {
    // m_driver is -1 without 3D, so it is tested before it is used as an index.
    return m_driver >= 0 && m_drivers[size_t(m_driver)].renders16 ? 1 : 0;
}

// Searches from the last recorded driver to the first, so the later of two suitable ones wins. A
// window needs a driver that renders 16-bit; fullscreen accepts any one present. Only bit 0 of
// no3d counts: 1 or 3 turns 3D off, 2 does not. The answer -1 means drawing in memory only.
int Cdd::chooseDriver(int no3d, int fullscreen) const {
    if (no3d & 1) return -1;
    for (int i = driverCount() - 1; i >= 0; --i) {
        const Driver& d = m_drivers[size_t(i)];
        if (d.present && (fullscreen || d.renders16)) return i;
    }
    return -1;
}

// Walks the sorted modes backwards, so among 640 x 480 modes of 16 bits the highest refresh rate
// is found first. Without such a mode the first one in the list gives the rate, and an empty list
// gives 0.
int Cdd::fullscreenRefresh() const {
    for (auto m = m_modes.rbegin(); m != m_modes.rend(); ++m)
        if (m->width == 640 && m->height == 480 && m->bits == 16) return m->refresh;
    return m_modes.empty() ? 0 : m_modes.front().refresh;
}

void Cdd::SetFormat(platform::ViewSurface* window, int width, int height, int bpp, int fullscreen,
                    int no3d) {
    debugPrint("BEGIN SETFORMAT\n");
    // The body runs a second time only when a windowed device cannot be made. That path sets bit 0
    // of no3d, so chooseDriver then answers -1, no device is tried and the loop ends.
    for (;;) {
        // Tested before anything is released, because a lock holder has a pointer into m_pixels,
        // which releaseSurfaces frees.
        if (m_locked) {
            Directdrawerror(0, "Cdd::SetFormat : Surface locked");
            return;
        }
        m_window = window;
        m_bpp = bpp;
        m_fullscreen = fullscreen;
        releaseTextureSlots();
        releaseSurfaces();
        m_driver = chooseDriver(no3d, fullscreen);
        int w = std::clamp(width, 0, kMaxSide);
        int h = std::clamp(height, 0, kMaxSide);
        if (fullscreen) {
            // No display mode changes here: the back buffer is the size asked.
            m_windowed = 0;
            m_refresh = fullscreenRefresh();
            debugPrint("SETDISPLAYMODE %d %d %d %d\n", w, h, 16, m_refresh);
            if (m_driver >= 0) {
                const int index = m_drivers[size_t(m_driver)].index;
                uint32_t result = m_backend.createDevice(index, w, h, m_lpD3DDevice);
                // A fullscreen device gets one more attempt before the failure is reported; unlike
                // the windowed case there is no fall back to memory drawing.
                if (result) result = m_backend.createDevice(index, w, h, m_lpD3DDevice);
                if (result) {
                    Directdrawerror(result, "SetFormat : CreateSurface1");
                    return;
                }
            }
        } else {
            m_windowed = 1;
            // A desktop size of 0 sets no limit, leaving just the clamp to kMaxSide.
            if (m_desktopWidth > 0) w = std::min(w, m_desktopWidth);
            if (m_desktopHeight > 0) h = std::min(h, m_desktopHeight);
            if (m_driver >= 0 &&
                m_backend.createDevice(m_drivers[size_t(m_driver)].index, w, h, m_lpD3DDevice)) {
                m_lpD3DDevice.reset();
                no3d |= 1;
                debugPrint("RETRY ALL SETFORMAT\n");
                continue;
            }
        }
        allocateBackBuffer(w, h);
        if (m_driver >= 0) {
            // The result is not needed: without a usable depth format the set-up goes on and
            // m_zBufferBits stays 0.
            createZBuffer();
            if (const uint32_t result = m_lpD3DDevice->startDrawing()) {
                Directdrawerror(result, "");
                return;
            }
            // drawing() tests this flag, so FillRectangle turns to the hardware only once
            // startDrawing has succeeded.
            m_deviceStarted = true;
            m_drawing.attach(m_lpD3DDevice.get());
            std::vector<platform::PixelFormat3d> formats;
            if (const uint32_t result = m_lpD3DDevice->textureFormats(formats)) {
                Directdrawerror(result, "EnumTextureFormats");
                return;
            }
            m_textures.chooseFormats(formats);
            m_textures.setCount(countLoadableTexture(256));
            debugPrint("countLoadableTexture(256):%d\n", m_textures.count());
            // Files stay bound to their slots when the textures are released, so a change of
            // format loads them again into the new device. Formats and slot count are settled
            // before this.
            for (int slot = 0; slot < kTextureSlots; ++slot)
                if (!m_textures.slot(slot).file.empty()) loadTexture(slot);
        }
        debugPrint("ddsd.lPitch=%d m_pitch=%d\n", m_pitch, m_pitch);
        return;
    }
}

int Cdd::createZBuffer() {
    debugPrint("\nCdd:creating Zbuffer:%d,%d\n", m_width, m_height);
    const std::vector<int>& depths = m_drivers[size_t(m_driver)].caps.depthBits;
    int bits = 0;
    // Deepest first: a device that offers 16 and 24 bits gets 24.
    for (int candidate : {32, 24, 16, 8}) {
        if (offers(depths, candidate)) {
            bits = candidate;
            break;
        }
    }
    if (!bits) return 0;
    debugPrint("ddsd.dwZBufferBitDepth=%d\n", bits);
    // A non-zero result is a failure. It is not fatal; m_zBufferBits keeps the 0 that
    // releaseSurfaces gave it.
    if (m_lpD3DDevice->attachDepth(bits)) {
        debugPrint("ERROR\n");
        return 0;
    }
    debugPrint("OK\n");
    m_zBufferBits = bits;
    return 1;
}

void Cdd::allocateBackBuffer(int width, int height) {
    m_width = width;
    m_height = height;
    // A pitch in whole 4-byte words, as display surfaces have.
    m_pitch = (m_width * 2 + 3) & ~3;
    // Counted in pixels, two bytes each. A width of 641 gives a pitch of 1284 bytes, thus 642
    // pixels a row, the last one padding. A side of 0 leaves the vector empty, which the other
    // methods take as no back buffer.
    m_pixels.assign(size_t(m_pitch / 2) * size_t(m_height), 0);
}

void Cdd::releaseSurfaces() {
    // The text context was made over m_pixels, so it goes before that memory does; likewise
    // m_drawing lets go of the device before the device is destroyed.
    m_dc.reset();
    m_drawing.attach(nullptr);
    m_lpD3DDevice.reset();
    m_deviceStarted = false;
    m_zBufferBits = 0;
    m_textures.forgetDevice();
    m_drawn = false;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint16_t>().swap(m_pixels);
    m_width = m_height = m_pitch = 0;
}

void Cdd::readBackIfDrawn() {
    if (!m_drawn || !m_lpD3DDevice || m_pixels.empty()) return;
    // Cleared before the read, so the same picture is fetched once, however many readers follow
    // without new drawing.
    m_drawn = false;
    if (const uint32_t result =
            m_lpD3DDevice->readBack(m_pixels.data(), m_pitch, m_width, m_height))
        Directdrawerror(result, "Cdd:readBack");
}

uint16_t* Cdd::Lock() {
    if (m_locked) {
        Directdrawerror(0, "Cdd::Lock : Surface locked");
        return nullptr;
    }
    // The hardware's picture must be in memory before the pointer is handed out. When there is no
    // buffer the null return leaves m_locked at 0, so no unlock is owed.
    readBackIfDrawn();
    if (m_pixels.empty()) return nullptr;
    m_locked = 1;
    return m_pixels.data();
}

void Cdd::FillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (m_locked) {
        Directdrawerror(0, "Cdd::FillRectangle Surface locked");
        return;
    }
    // Clipping comes first because the memory path writes straight into m_pixels. On a 640-wide
    // buffer, x from -5 to 700 becomes 0 to 640; a rectangle wholly outside, or with its corners
    // swapped, ends up empty and is dropped.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width);
    y1 = std::min(y1, m_height);
    if (x0 >= x1 || y0 >= y1) return;
    if (drawing()) {
        // The device takes 8 bits a channel with alpha on top, unlike the 16-bit pixel used below:
        // red 255, green 128, blue 0 gives 0xFFFF8000.
        const uint32_t value =
            0xFF000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
        // The cleared area exists only in the device's target, so memory must be refreshed before
        // it is next read.
        m_drawn = true;
        if (const uint32_t result = m_lpD3DDevice->clear(x0, y0, x1, y1, true, value, false))
            Directdrawerror(result, "Cdd::FillRectangle");
        return;
    }
    const uint16_t pixel = static_cast<uint16_t>(packColour(colour));
    for (int y = y0; y < y1; ++y) {
        // Rows are m_pitch / 2 pixels apart, not m_width, because a row may end in padding.
        uint16_t* row = m_pixels.data() + size_t(y) * size_t(m_pitch / 2);
        std::fill(row + x0, row + x1, pixel);
    }
}

void Cdd::Show() {
    if (m_locked) {
        unlock();
        Directdrawerror(0, "Cdd::Show : Surface locked");
        return;
    }
    readBackIfDrawn();
    if (!m_window || m_pixels.empty()) return;
    // The smaller of client area and buffer is shown, so present never reads past the buffer's
    // rows or columns.
    const int width = std::min(m_window->clientWidth(), m_width);
    const int height = std::min(m_window->clientHeight(), m_height);
    if (width > 0 && height > 0) m_window->present(m_pixels.data(), m_pitch, width, height, 0, 0);
}

void Cdd::showInWindow(int x, int y, platform::ViewSurface* window) {
    readBackIfDrawn();
    if (!window || m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // The client area less a one-pixel border, and no further than the buffer's last column and
    // row, as the views have always shown it. A client under 2 x 2 shows nothing.
    const int width = std::min(window->clientWidth() - 2, m_width - 1 - x);
    // For example, a 640-wide buffer shown from x = 600 in a client 100 wide gives the smaller of
    // 98 and 39, so 39 columns.
    const int height = std::min(window->clientHeight() - 2, m_height - 1 - y);
    if (width <= 0 || height <= 0) return;
    // Only the starting pixel moves; the pitch remains that of the whole buffer, so each next row
    // is found correctly.
    const uint16_t* origin = m_pixels.data() + size_t(y) * size_t(m_pitch / 2) + size_t(x);
    window->present(origin, m_pitch, width, height, 1, 1);
}

platform::TextContext* Cdd::getDC() {
    readBackIfDrawn();
    if (m_pixels.empty()) return nullptr;
    // Each call makes a new context and destroys the one held before, so a pointer from an earlier
    // getDC is no longer valid. This object owns the context; callers must not delete it.
    m_dc = platform::makeTextContext(m_pixels.data(), m_width, m_height, m_pitch);
    return m_dc.get();
}

void Cdd::releaseDC() {
    m_dc.reset();
}

const char* Cdd::describe(uint32_t result) {
    switch (result) {
        case platform::result3d::outOfVideoMemory:
            return "DirectDraw does not have enough display memory to perform the operation.\n";
        case 0x8876023C:
            return "Change your display settings to 16 bits(65536 or 32768 colors)\n";
        case platform::result3d::surfaceLost:
            return "The surface's memory is gone; the surface must be restored.\n";
        case platform::result3d::outOfMemory:
            return "There is not enough memory for the operation.\n";
        case platform::result3d::invalidParams:
            return "An argument given to the operation is not valid.\n";
        case platform::result3d::unsupported:
            return "The display device cannot do this operation.\n";
        case platform::result3d::generic:
            return "The display device failed without saying why.\n";
        default:
            return "Unknown error.\n";
    }
}

// Returns to its caller only for a lost surface, which is why callers still have a return after
// the call. A result of 0 stands for a misuse found by this class, such as a second Lock, and the
// message then holds the context alone. Other codes add their number and text: 1 starts with "(Err
// 0x00000001) ".
void Cdd::Directdrawerror(uint32_t result, const char* context) {
    if (result == platform::result3d::surfaceLost) {
        debugPrint("DDERR_SURFACELOST");
        restoreSurfaces();
        return;
    }
    std::string text;
    if (result != 0) {
        char code[32];
        std::snprintf(code, sizeof code, "(Err 0x%08x) ", result);
        text = std::string(code) + describe(result);
    }
    const std::string message =
        (context ? std::string(context) : std::string("DirectDraw error\n")) + text;
    // Unlocked and released before the box appears. With m_locked at 0, a Cdd destroyed while the
    // program exits does not enter this handler again from its destructor.
    m_locked = 0;
    releaseTextureSlots();
    releaseSurfaces();
    platform::ui().messageBox(message, "Direct Draw Error", platform::Buttons::ok,
                              platform::Icon::none, platform::Language::english);
    debugPrint("Cdd:Directdrawerror:%s\n", message.c_str());
    // The program ends here, reporting failure.
    if (g_exit) g_exit(kFailureExitCode);
    // Reached when no exit function is set, or when the one set returns, so the program ends
    // either way.
    std::exit(kFailureExitCode);
}
