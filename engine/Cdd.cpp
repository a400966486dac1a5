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

Cdd::ExitFunction g_exit = nullptr;

const char* describe(uint32_t result) {
    switch (result) {
        case 0x8876017C:
            return "DirectDraw does not have enough display memory to perform the operation.\n";
        case 0x8876023C:
            return "Change your display settings to 16 bits(65536 or 32768 colors)\n";
        default:
            return "Unknown error.\n";
    }
}

}  // namespace

void Cdd::setExitFunction(ExitFunction exitFunction) {
    g_exit = exitFunction;
}

Cdd::Cdd() {
    debugPrint("Cdd::Cdd\n");
}

Cdd::~Cdd() {
    debugPrint("Cdd::~Cdd\n");
}

void Cdd::SetFormat(int width, int height) {
    if (m_locked) Directdrawerror(0, "Cdd::SetFormat : Surface locked");
    release();
    m_width = std::clamp(width, 0, kMaxSide);
    m_height = std::clamp(height, 0, kMaxSide);
    // A pitch in whole 4-byte words, as display surfaces have.
    m_pitch = (m_width * 2 + 3) & ~3;
    m_pixels.assign(size_t(m_pitch / 2) * size_t(m_height), 0);
    debugPrint("ddsd.lPitch=%d m_pitch=%d\n", m_pitch, m_pitch);
}

uint16_t* Cdd::Lock() {
    if (m_locked) Directdrawerror(0, "Cdd::Lock : Surface locked");
    if (m_pixels.empty()) return nullptr;
    m_locked = 1;
    return m_pixels.data();
}

void Cdd::FillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (m_locked) Directdrawerror(0, "Cdd::FillRectangle Surface locked");
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width);
    y1 = std::min(y1, m_height);
    if (x0 >= x1 || y0 >= y1) return;
    const uint16_t pixel = static_cast<uint16_t>(packColour(colour));
    for (int y = y0; y < y1; ++y) {
        uint16_t* row = m_pixels.data() + size_t(y) * size_t(m_pitch / 2);
        std::fill(row + x0, row + x1, pixel);
    }
}

uint32_t Cdd::packColour(Ccolour colour) const {
    return (m_red.place(colour.r) & m_red.mask) | (m_green.place(colour.g) & m_green.mask) |
           (m_blue.place(colour.b) & m_blue.mask);
}

void Cdd::Show() {
    if (m_locked) {
        unlock();
        Directdrawerror(0, "Cdd::Show : Surface locked");
    }
}

void Cdd::showInWindow(int x, int y, platform::ViewSurface* window) {
    if (!window || m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // The client area less a one-pixel border, and no further than the buffer's last column and
    // row, as the views have always shown it.
    const int width = std::min(window->clientWidth() - 2, m_width - 1 - x);
    const int height = std::min(window->clientHeight() - 2, m_height - 1 - y);
    if (width <= 0 || height <= 0) return;
    const uint16_t* origin = m_pixels.data() + size_t(y) * size_t(m_pitch / 2) + size_t(x);
    window->present(origin, m_pitch, width, height, 1, 1);
}

platform::TextContext* Cdd::getDC() {
    if (m_pixels.empty()) return nullptr;
    m_dc = platform::makeTextContext(m_pixels.data(), m_width, m_height, m_pitch);
    return m_dc.get();
}

void Cdd::releaseDC() {
    m_dc.reset();
}

void Cdd::release() {
    m_dc.reset();
    std::vector<uint16_t>().swap(m_pixels);
    m_width = m_height = m_pitch = 0;
}

void Cdd::Directdrawerror(uint32_t result, const char* context) {
    std::string text;
    if (result != 0) {
        char code[32];
        std::snprintf(code, sizeof code, "(Err 0x%08x) ", result);
        text = std::string(code) + describe(result);
    }
    std::string message =
        (context ? std::string(context) : std::string("DirectDraw error\n")) + text;
    m_locked = 0;
    release();
    platform::ui().messageBox(message, "Direct Draw Error", platform::Buttons::ok,
                              platform::Icon::none);
    debugPrint("Cdd:Directdrawerror:%s\n", message.c_str());
    // The program ends here, reporting failure.
    if (g_exit) g_exit(kFailureExitCode);
    std::exit(kFailureExitCode);
}
