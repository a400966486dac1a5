// The display device's texture slots: how many the device holds, binding image files to them
// and loading the images into textures.
#include <cstdio>

#include "engine/Cdd.h"
#include "foundation/DebugPrint.h"
#include "foundation/Tga.h"
#include "platform/Paths.h"

Cdd::Placement Cdd::texturePlacement() const {
    if (m_driver < 0) return Placement::none;
    const Driver& d = m_drivers[size_t(m_driver)];
    if (d.agp) return Placement::agp;
    if (d.videoMemory) return Placement::video;
    if (d.systemMemory) return Placement::system;
    return Placement::none;
}

void Cdd::releaseSlot(TextureSlot& slot) {
    if (slot.handle && m_lpD3DDevice) m_lpD3DDevice->releaseTexture(slot.handle);
    slot.handle = 0;
}

void Cdd::releaseTextureSlots() {
    for (TextureSlot& slot : m_slots) releaseSlot(slot);
}

void Cdd::releaseTextureCache() {
    for (CachedTexture& entry : m_textureCache) {
        entry.file.clear();
        std::vector<uint16_t>().swap(entry.pixels);
    }
}

void Cdd::forgetCachedTexture(int slot) {
    if (slot < 0 || slot >= kTextureSlots || m_slots[size_t(slot)].file.empty()) return;
    for (CachedTexture& entry : m_textureCache) {
        if (entry.file != m_slots[size_t(slot)].file) continue;
        entry.file.clear();
        std::vector<uint16_t>().swap(entry.pixels);
    }
}

int Cdd::countLoadableTexture(int size) {
    if (!drawing()) return 0;
    const Placement placement = texturePlacement();
    std::vector<uint32_t> probes;
    for (TextureSlot& slot : m_slots) {
        releaseSlot(slot);
        if (placement == Placement::none) break;
        uint32_t handle = 0;
        uint32_t result =
            m_lpD3DDevice->createTexture(size, size, m_textureFormats[0], nullptr, handle);
        // Once more without the AGP memory, as that is the first to run out.
        if (result && placement == Placement::agp)
            result = m_lpD3DDevice->createTexture(size, size, m_textureFormats[0], nullptr, handle);
        if (result) break;
        probes.push_back(handle);
    }
    for (uint32_t handle : probes) m_lpD3DDevice->releaseTexture(handle);
    return int(probes.size());
}

uint32_t Cdd::restoreSurfaces() {
    for (int slot = 0; slot < kTextureSlots; ++slot)
        if (!m_slots[size_t(slot)].file.empty()) loadTexture(slot);
    return 0;
}

int Cdd::setTextureFile(int slot, std::string_view path) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    TextureSlot& s = m_slots[size_t(slot)];
    // Only whether the file opens; it is closed again at once.
    std::FILE* file = std::fopen(platform::resolvePath(path).c_str(), "rb");
    if (!file) {
        s.file.clear();
        return 0;
    }
    std::fclose(file);
    s.file.assign(path);
    releaseSlot(s);
    // What the load gave: a file that opens but holds no usable image is not a texture.
    return loadTexture(slot);
}

int Cdd::loadTexture(int slot) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    TextureSlot& s = m_slots[size_t(slot)];
    releaseSlot(s);
    if (s.file.empty() || !drawing()) return 0;
    Ctga image;
    const int maxSide = m_drivers[size_t(m_driver)].caps.maxTextureSide;
    // An image the device cannot take is no texture, never a fatal error.
    if (!image.load(s.file) || !m_textureFormats[image.bits() == 32 ? 1 : 0].bits ||
        (maxSide > 0 && (image.width() > maxSide || image.height() > maxSide))) {
        debugPrint("Can't load texture %s\n", s.file.c_str());
        return 0;
    }
    debugPrint("loaded texture %s\n", s.file.c_str());
    image.flipRows();
    s.alpha = 0;
    const bool alpha = image.bits() == 32;
    const platform::PixelFormat3d& format = m_textureFormats[alpha ? 1 : 0];
    if (alpha) s.alpha = 1;
    // Black becomes 0 and every other pixel has its lowest bit set: only black is keyed out.
    image.to16(format.red, format.green, format.blue, format.alpha);

    // The staging image: the first cache entry's, which names no file.
    std::vector<uint16_t>& staging = m_textureCache[0].pixels;
    const size_t count = size_t(image.width()) * size_t(image.height());
    staging.resize(count);
    for (size_t i = 0; i < count; ++i)
        staging[i] = uint16_t(image.data()[2 * i] | image.data()[2 * i + 1] << 8);

    const Placement placement = texturePlacement();
    if (placement == Placement::none) {
        debugPrint("Cdd:Can't load texture in systemmemory");
        return 0;
    }
    uint32_t handle = 0;
    uint32_t result =
        m_lpD3DDevice->createTexture(image.width(), image.height(), format, staging.data(), handle);
    if (result)
        result = m_lpD3DDevice->createTexture(image.width(), image.height(), format, staging.data(),
                                              handle);
    if (result) {
        Directdrawerror(result, nullptr);
        return 0;
    }
    s.handle = handle;
    return 1;
}
