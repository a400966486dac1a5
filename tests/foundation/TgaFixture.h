#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "tests/support/TestFiles.h"

// TGA files written byte by byte from the header layout, for the image and renderer tests.
namespace testing_support {

// The bytes B, G, R, A of the pixel at (column, row in file order).
using PixelFunction = std::function<std::array<uint8_t, 4>(int column, int row)>;

inline ByteWriter tgaHeader(int width, int height, int depth, uint8_t type = 2) {
    ByteWriter w;
    w.u8(0).u8(0).u8(type);  // id length, colour-map type, image type
    w.u16(0).u16(0).u8(0);   // colour-map origin, length, entry size
    w.u16(0).u16(0);         // x and y origin
    w.u16(uint16_t(width)).u16(uint16_t(height));
    w.u8(uint8_t(depth)).u8(0);
    return w;
}

inline Bytes tgaFile(int width, int height, int depth, const PixelFunction& pixel) {
    ByteWriter w = tgaHeader(width, height, depth);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            std::array<uint8_t, 4> p = pixel(column, row);
            w.u8(p[0]).u8(p[1]).u8(p[2]);
            if (depth == 32) w.u8(p[3]);
        }
    }
    return w.bytes;
}

inline Bytes solidTga(int width, int height, std::array<uint8_t, 4> bgra, int depth = 24) {
    return tgaFile(width, height, depth, [&](int, int) { return bgra; });
}

}  // namespace testing_support
