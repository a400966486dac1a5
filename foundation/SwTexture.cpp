/*
 * Loads an image, checks its size, flips it and packs it into 16-bit texels. An image of the wrong
 * size is freed but the empty object stays held, so texels() answers null.
 */
#include "foundation/SwTexture.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "texels are read as native 16-bit words");

int CswTexture::load(std::string_view path) {
    release();
    image_ = std::make_unique<Ctga>();
    if (!image_->load(path)) return 0;
    if (image_->width() != kSize || image_->height() != kSize) {
        image_->free();
        return 0;
    }
    // Flipped before packing, so that the dither pattern follows the final rows.
    image_->flipRows();
    image_->toTexel12();
    return 1;
}

const uint16_t* CswTexture::texels() const {
    if (!image_ || image_->bits() != 16 || image_->width() != kSize || image_->height() != kSize)
        return nullptr;
    // Texels are stored little-endian, which is this machine's order.
    return reinterpret_cast<const uint16_t*>(image_->data());
}
