// The display device's scenes on the hardware 3D device: begun, suspended around texture loads,
// and ended; each begin sets the default render states.
#include "engine/Cdd.h"

void Cdd::beginRender(int clearDepth) {
    if (!drawing()) return;
    if (clearDepth) clearZBuffer();
    if (const uint32_t result = m_lpD3DDevice->beginScene()) {
        Directdrawerror(result, "Cdd:beginRender (beginScene)");
        return;
    }
    setDefaultRenderStates();
}

void Cdd::clearZBuffer() {
    if (!drawing() || !m_zBufferBits) return;
    if (const uint32_t result = m_lpD3DDevice->clear(0, 0, m_width, m_height, false, 0, true))
        Directdrawerror(result, "clearzbuffer ");
}

void Cdd::endScene() {
    if (!drawing()) return;
    if (const uint32_t result = m_lpD3DDevice->endScene()) Directdrawerror(result, nullptr);
}

void Cdd::resumeRender() {
    if (!drawing()) return;
    if (const uint32_t result = m_lpD3DDevice->beginScene()) {
        Directdrawerror(result, "Cdd:beginRender (beginScene)");
        return;
    }
    setDefaultRenderStates();
}

uint32_t Cdd::endRender() {
    return drawing() ? m_lpD3DDevice->endScene() : 0;
}
