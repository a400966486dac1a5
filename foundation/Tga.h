#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// An uncompressed true-colour TGA image in memory, converted in place into the pixel format its
// user needs: device pixels described by channel masks, or the software renderer's 12-bit texels.
// Rows stay in the file's order (bottom row first for these files) until flipRows.
class Ctga {
public:
    // 1 when loaded; 0 otherwise, and the image is then empty. Refuses anything but an
    // uncompressed 24- or 32-bit true-colour image whose pixels are all in the file.
    int load(std::string_view path);
    // Frees the pixels; width and height 0.
    void free();

    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    const uint8_t* data() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    size_t byteCount() const { return pixels_.size(); }

    // The bytes B, G, R, A of pixel (x, y): 24 bits give A = 64; other depths and positions
    // outside the image give four zeros.
    void pixel(uint8_t out[4], int x, int y) const;

    // 24 -> 32 bits: A becomes 255, or 0 for a black pixel. Nothing at other depths.
    void addAlpha();
    // To 16- or 32-bit device pixels. Only black pixels become 0: bit 0 is forced on in every
    // other pixel. 0 (image unchanged) unless the depth is 24 or 32.
    int to16(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
    int to32(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
    // To the software renderer's texels: red in bits 12-15, green 8-11, blue 4-7, 0 transparent.
    // 32-bit alpha becomes an ordered-dither pattern. 0 (unchanged) unless the depth is 24 or 32.
    int toTexel12();
    // Turns the image upside down; returns 1.
    int flipRows();

private:
    int toDevice(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                 uint32_t alphaMask);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> pixels_;
    int32_t bits_ = 0;
};

// Whether the dither pattern for alpha level (0..6) shows the pixel at row r, column c.
bool ditherShows(int level, int row, int column);
