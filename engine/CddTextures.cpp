// The display device's texture slots as the device's own operations: each hands the slots the
// device and reports a texture the device refused.
#include "engine/Cdd.h"

CtextureSlots::Device Cdd::textureDevice() const {
    CtextureSlots::Device out;
    out.device = m_lpD3DDevice.get();
    out.drawing = drawing();
    // With a negative driver index there is no driver entry to read, so the placement and the side
    // limit keep the defaults of Device.
    if (m_driver < 0) return out;
    const Driver& d = m_drivers[size_t(m_driver)];
    // The first match wins: a driver flagged both agp and videoMemory is placed as agp.
    out.placement = d.agp            ? CtextureSlots::Placement::agp
                    : d.videoMemory  ? CtextureSlots::Placement::video
                    : d.systemMemory ? CtextureSlots::Placement::system
                                     : CtextureSlots::Placement::none;
    out.maxSide = d.caps.maxTextureSide;
    return out;
}

int Cdd::reportTextureFailure(int loaded, uint32_t failure) {
    if (failure) Directdrawerror(failure, nullptr);
    return loaded;
}

int Cdd::countLoadableTexture(int size) {
    return m_textures.countLoadable(textureDevice(), size);
}

// Slots without a file name are passed over. Each reload goes through loadTexture, so a refused
// texture is reported by itself and the loop carries on with the next slot; the answer is 0 either
// way.
uint32_t Cdd::restoreSurfaces() {
    for (int slot = 0; slot < kTextureSlots; ++slot)
        if (!m_textures.slot(slot).file.empty()) loadTexture(slot);
    return 0;
}

int Cdd::setTextureFile(int slot, std::string_view path) {
    // Zero means no failure, so nothing is reported unless the slots write a code here.
    uint32_t failure = 0;
    const int loaded = m_textures.setFile(textureDevice(), slot, path, failure);
    return reportTextureFailure(loaded, failure);
}

int Cdd::loadTexture(int slot) {
    uint32_t failure = 0;
    const int loaded = m_textures.load(textureDevice(), slot, failure);
    return reportTextureFailure(loaded, failure);
}
