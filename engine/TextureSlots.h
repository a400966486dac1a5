#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Hardware3d.h"

// The display device's texture slots: the image file bound to each, the texture it was loaded
// into, the three texture formats the device offers, and the cache whose first entry stages a
// load. The device is handed in on every call, so that the slots never outlive what they were
// loaded into unnoticed.
class CtextureSlots {
public:
    static constexpr int kTextureSlots = 64;
    static constexpr int kCachedTextures = 32;

    struct Slot {
        std::string file;  // the whole path; empty when the slot has no image
        uint32_t handle = 0;
        int alpha = 0;  // 1: a 32-bit image in the alpha format
    };
    // Where the chosen driver keeps textures, by its abilities; none without a driver.
    enum class Placement { none, agp, video, system };
    // The device as the slots see it: the 3D device (null when there is none), whether it is
    // drawing, where it keeps textures and the largest side it takes (0: no limit).
    struct Device {
        platform::Device3d* device = nullptr;
        bool drawing = false;
        Placement placement = Placement::none;
        int maxSide = 0;
    };

    // The three texture formats: 0 without alpha, 1 with the widest alpha up to 8 bits (a 4-bit
    // one once found stays), 2 with alpha, a 1-bit one once found staying. bits 0: none.
    void chooseFormats(const std::vector<platform::PixelFormat3d>& formats);
    const platform::PixelFormat3d& format(int k) const { return m_formats[size_t(k)]; }

    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }
    const Slot& slot(int slot) const { return m_slots[size_t(slot)]; }

    // How many size x size textures the device can hold (at most kTextureSlots), 0 without a
    // drawing device; every slot's texture is released on the way.
    int countLoadable(const Device& device, int size);
    // Binds an image file to a slot and loads it: 1 when loaded. A file that does not open
    // empties the slot's name. failure: the device's error code when it refused the texture.
    int setFile(const Device& device, int slot, std::string_view path, uint32_t& failure);
    // Loads the slot's file into a texture: 1 when loaded; failure as above.
    int load(const Device& device, int slot, uint32_t& failure);
    // Every slot's texture released; the files stay bound.
    void releaseAll(platform::Device3d* device);
    void releaseCache();
    void forgetCached(int slot);
    // The device is gone: no slot count and no formats.
    void forgetDevice();

private:
    struct CachedTexture {
        std::string file;
        std::vector<uint16_t> pixels;  // the first entry's: the staging image of a load
    };

    void release(platform::Device3d* device, Slot& slot);

    std::array<platform::PixelFormat3d, 3> m_formats{};
    std::array<Slot, kTextureSlots> m_slots{};
    int m_count = 0;
    std::array<CachedTexture, kCachedTextures> m_cache{};
};
