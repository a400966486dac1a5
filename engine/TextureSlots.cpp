// The display device's texture slots: how many the device holds, binding image files to them
// and loading the images into textures.
#include "engine/TextureSlots.h"

#include <cstdio>

#include "foundation/DebugPrint.h"
#include "foundation/PixelMask.h"
#include "foundation/Tga.h"
#include "platform/Paths.h"

void CtextureSlots::chooseFormats(const std::vector<platform::PixelFormat3d>& formats) {
    m_formats = {};
    for (const platform::PixelFormat3d& f : formats) {
        if (f.palette || !f.rgb || (f.bits != 15 && f.bits != 16)) continue;
        if (!f.alpha) {
            m_formats[0] = f;
            debugPrint("Cdd:enumtextureformat[0]: %x:%x:%x:%x\n", f.red, f.green, f.blue, f.alpha);
            continue;
        }
        const int width = maskWidth(f.alpha);
        const int stored = m_formats[1].alpha ? maskWidth(m_formats[1].alpha) : 0;
        if (stored != 4 && stored < width && width <= 8) {
            m_formats[1] = f;
            debugPrint("Cdd:enumtextureformat[1]: %x:%x:%x:%x\n", f.red, f.green, f.blue, f.alpha);
        }
        if (!m_formats[2].alpha || maskWidth(m_formats[2].alpha) != 1) {
            m_formats[2] = f;
            debugPrint("Cdd:enumtextureformat[2]: %x:%x:%x:%x\n", f.red, f.green, f.blue, f.alpha);
        }
    }
}

void CtextureSlots::release(platform::Device3d* device, Slot& slot) {
    if (slot.handle && device) device->releaseTexture(slot.handle);
    slot.handle = 0;
}

void CtextureSlots::releaseAll(platform::Device3d* device) {
    for (Slot& slot : m_slots) release(device, slot);
}

void CtextureSlots::releaseCache() {
    for (CachedTexture& entry : m_cache) {
        entry.file.clear();
        std::vector<uint16_t>().swap(entry.pixels);
    }
}

void CtextureSlots::forgetCached(int slot) {
    if (slot < 0 || slot >= kTextureSlots || m_slots[size_t(slot)].file.empty()) return;
    for (CachedTexture& entry : m_cache) {
        if (entry.file != m_slots[size_t(slot)].file) continue;
        entry.file.clear();
        std::vector<uint16_t>().swap(entry.pixels);
    }
}

void CtextureSlots::forgetDevice() {
    m_count = 0;
    m_formats = {};
}

int CtextureSlots::countLoadable(const Device& target, int size) {
    if (!target.drawing) return 0;
    platform::Device3d& device = *target.device;
    std::vector<uint32_t> probes;
    for (Slot& slot : m_slots) {
        release(&device, slot);
        if (target.placement == Placement::none) break;
        uint32_t handle = 0;
        uint32_t result = device.createTexture(size, size, m_formats[0], nullptr, handle);
        // Once more without the AGP memory, as that is the first to run out.
        if (result && target.placement == Placement::agp)
            result = device.createTexture(size, size, m_formats[0], nullptr, handle);
        if (result) break;
        probes.push_back(handle);
    }
    for (uint32_t handle : probes) device.releaseTexture(handle);
    return int(probes.size());
}

int CtextureSlots::setFile(const Device& target, int slot, std::string_view path,
                           uint32_t& failure) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    Slot& s = m_slots[size_t(slot)];
    // Only whether the file opens; it is closed again at once.
    std::FILE* file = std::fopen(platform::resolvePath(path).c_str(), "rb");
    if (!file) {
        s.file.clear();
        return 0;
    }
    std::fclose(file);
    s.file.assign(path);
    release(target.device, s);
    // What the load gave: a file that opens but holds no usable image is not a texture.
    return load(target, slot, failure);
}

int CtextureSlots::load(const Device& target, int slot, uint32_t& failure) {
    if (slot < 0 || slot >= kTextureSlots) return 0;
    Slot& s = m_slots[size_t(slot)];
    release(target.device, s);
    if (s.file.empty() || !target.drawing) return 0;
    Ctga image;
    const int maxSide = target.maxSide;
    // An image the device cannot take is no texture, never a fatal error.
    if (!image.load(s.file) || !m_formats[image.bits() == 32 ? 1 : 0].bits ||
        (maxSide > 0 && (image.width() > maxSide || image.height() > maxSide))) {
        debugPrint("Can't load texture %s\n", s.file.c_str());
        return 0;
    }
    debugPrint("loaded texture %s\n", s.file.c_str());
    image.flipRows();
    s.alpha = 0;
    const bool alpha = image.bits() == 32;
    const platform::PixelFormat3d& format = m_formats[alpha ? 1 : 0];
    if (alpha) s.alpha = 1;
    // Black becomes 0 and every other pixel has its lowest bit set: only black is keyed out.
    image.to16(format.red, format.green, format.blue, format.alpha);

    // The staging image: the first cache entry's, which names no file.
    std::vector<uint16_t>& staging = m_cache[0].pixels;
    const size_t count = size_t(image.width()) * size_t(image.height());
    staging.resize(count);
    for (size_t i = 0; i < count; ++i)
        staging[i] = uint16_t(image.data()[2 * i] | image.data()[2 * i + 1] << 8);

    if (target.placement == Placement::none) {
        debugPrint("Cdd:Can't load texture in systemmemory");
        return 0;
    }
    uint32_t handle = 0;
    uint32_t result =
        target.device->createTexture(image.width(), image.height(), format, staging.data(), handle);
    if (result)
        result = target.device->createTexture(image.width(), image.height(), format, staging.data(),
                                              handle);
    if (result) {
        failure = result;
        return 0;
    }
    s.handle = handle;
    return 1;
}
