#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/PixelMask.h"

// The back buffer's pixels: 16 bits, red 0xF800, green 0x07E0, blue 0x001F.
struct CbackBufferFormat {
    ChannelMask red{0xF800};
    ChannelMask green{0x07E0};
    ChannelMask blue{0x001F};

    // The colour as a back-buffer pixel.
    uint32_t pack(Ccolour colour) const {
        return (red.place(colour.r) & red.mask) | (green.place(colour.g) & green.mask) |
               (blue.place(colour.b) & blue.mask);
    }
    // A back-buffer pixel as a colour, opaque.
    Ccolour unpack(uint32_t pixel) const {
        return {blue.take(pixel), green.take(pixel), red.take(pixel), 255};
    }
    // A colour as the back buffer holds it: whole steps of each channel, which the hardware's
    // dithering leaves as they are; the alpha kept.
    Ccolour asStored(Ccolour colour) const {
        Ccolour out = unpack(pack(colour));
        out.a = colour.a;
        return out;
    }
};
