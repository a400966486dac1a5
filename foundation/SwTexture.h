#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/Tga.h"

// The software renderer's holder of one texture: a bank image turned upside down and converted
// to 12-bit texels. Only 256x256 images are held, since the renderer addresses texels as
// row * 256 + column.
class CswTexture {
public:
    static constexpr int kSize = 256;

    CswTexture() = default;
    ~CswTexture() { release(); }
    CswTexture(const CswTexture&) = delete;
    CswTexture& operator=(const CswTexture&) = delete;

    // Releases the held image and loads the file; 1 on success. A file that does not load, or
    // an image that is not 256x256, gives 0 and leaves an empty image held.
    int load(std::string_view path);
    void release() { image_.reset(); }

    const Ctga* image() const { return image_.get(); }
    // The 256x256 texels, or null when no usable image is held.
    const uint16_t* texels() const;
    // Hands the held image over (a caller that must keep it alive a while longer); the holder
    // is then empty.
    std::unique_ptr<Ctga> detach() { return std::move(image_); }

private:
    std::unique_ptr<Ctga> image_;
};
