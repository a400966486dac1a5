/*
 * Loads uncompressed 24- or 32-bit images and converts them in memory for a device or for 12-bit
 * texels. The pixel buffer, width, height and depth describe one another and change together.
 * Conversions build a new buffer, swap it in and update the depth; they take only 24- or 32-bit
 * input, so an image packed to 16 bits cannot be converted again. In the packed forms 0 marks an
 * empty pixel, and several steps exist to keep visible pixels off that value.
 */
#include "foundation/Tga.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/DebugPrint.h"
#include "foundation/PixelMask.h"
#include "platform/File.h"
#include "platform/LittleEndian.h"

namespace {

constexpr int kHeaderSize = 18;
constexpr uint8_t kTrueColour = 2;

// The ordered-dither patterns, one 4x4 cell per alpha level; each row written as columns 0..3.
constexpr const char* kDither[7][4] = {
    {"0000", "0000", "0000", "0000"}, {"1000", "0000", "0010", "0000"},
    {"1010", "0000", "0101", "0000"}, {"1010", "0101", "1010", "0101"},
    {"1101", "0111", "1101", "0111"}, {"1111", "1011", "1111", "1110"},
    {"1111", "1111", "1111", "1111"},
};

bool isBlack(const uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Takes bytes in blue, green, red order and keeps the top four bits of each; the low four bits of
// the texel stay 0. Blue 0x80, green 0x40, red 0xFF give 0xF480.
uint16_t texel12(const uint8_t* bgr) {
    return static_cast<uint16_t>((bgr[2] >> 4) << 12 | (bgr[1] >> 4) << 8 | (bgr[0] & 0xF0));
}

// A dark 24-bit pixel whose channels all lie in 8..15 would become the transparent texel.
bool isDarkButVisible(const uint8_t* bgr) {
    return std::all_of(bgr, bgr + 3, [](uint8_t c) { return c >= 8 && c <= 15; });
}

void putPixel(uint8_t* out, int bytesPerPixel, uint32_t value) {
    if (bytesPerPixel == 2)
        platform::putU16(out, static_cast<uint16_t>(value));
    else
        platform::putU32(out, value);
}

}  // namespace

// The pattern repeats every four rows and columns. The level is not wrapped and must lie in 0..6.
bool ditherShows(int level, int row, int column) {
    return kDither[level][row & 3][column & 3] == '1';
}

// The held image is dropped first, so any failure leaves this object empty.
int Ctga::load(std::string_view path) {
    free();
    platform::File file;
    if (!file.open(path, platform::File::Mode::read)) {
        debugPrint("Error doesn't exist %s\n", std::string(path).c_str());
        return 0;
    }
    try {
        uint8_t header[kHeaderSize];
        file.read(header, sizeof header);
        // Pixels are read straight after the header, so a file with an ID field or a colour map is
        // refused.
        if (header[0] != 0 || header[1] != 0 || header[7] != 0 || header[2] != kTrueColour)
            return 0;
        int depth = header[16];
        if (depth != 24 && depth != 32) return 0;
        // 64-bit sizes: 65535 * 65535 * 4 does not fit in 32 bits.
        int64_t width = platform::getU16(header + 12);
        int64_t height = platform::getU16(header + 14);
        int64_t bytes = width * height * (depth / 8);
        // Short pixel data refuses the image, so nothing larger than the file is allocated.
        if (bytes > file.remaining()) return 0;
        // The members are set only after the whole read has succeeded.
        std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
        file.read(pixels.data(), pixels.size());
        pixels_ = std::move(pixels);
        width_ = static_cast<int32_t>(width);
        height_ = static_cast<int32_t>(height);
        bits_ = depth;
        return 1;
    } catch (const platform::FileException&) {
        free();
        return 0;
    }
}

void Ctga::free() {
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(pixels_);
    width_ = 0;
    height_ = 0;
    bits_ = 0;
}

// A position outside the image, or an image at another depth, gives four zeros. A 24-bit pixel
// gets a fixed alpha of 64.
void Ctga::pixel(uint8_t out[4], int x, int y) const {
    std::memset(out, 0, 4);
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || (bits_ != 24 && bits_ != 32)) return;
    const uint8_t* p = pixels_.data() + (int64_t(y) * width_ + x) * (bits_ / 8);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    out[3] = bits_ == 32 ? p[3] : 64;
}

void Ctga::addAlpha() {
    if (bits_ != 24) return;
    size_t count = size_t(width_) * size_t(height_);
    std::vector<uint8_t> out(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &pixels_[i * 3];
        std::memcpy(&out[i * 4], p, 3);
        // Pure black acts as the transparent colour, as it does for 24-bit input in toDevice.
        out[i * 4 + 3] = isBlack(p) ? 0 : 255;
    }
    pixels_ = std::move(out);
    bits_ = 32;
}

int Ctga::to16(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return toDevice(2, redMask, greenMask, blueMask, alphaMask);
}

int Ctga::to32(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask) {
    return toDevice(4, redMask, greenMask, blueMask, alphaMask);
}

int Ctga::toDevice(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                   uint32_t alphaMask) {
    if (bits_ != 24 && bits_ != 32) return 0;
    const ChannelMask red(redMask), green(greenMask), blue(blueMask), alpha(alphaMask);
    const int inBytes = bits_ / 8;
    const size_t count = size_t(width_) * size_t(height_);
    std::vector<uint8_t> out(count * bytesPerPixel);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &pixels_[i * inBytes];
        // Black counts as empty without an alpha channel; with one, its alpha must also be 0.
        bool empty = isBlack(p) && (inBytes == 3 || p[3] == 0);
        uint32_t value = 0;
        if (!empty) {
            uint8_t a = inBytes == 3 ? 255 : p[3];
            // The lowest bit is forced on so that a visible pixel never comes out as 0: in a 5-6-5
            // layout, a colour of (1, 1, 1) loses all its bits and becomes 1.
            value = red.place(p[2]) | green.place(p[1]) | blue.place(p[0]) | alpha.place(a) | 1;
        }
        putPixel(&out[i * bytesPerPixel], bytesPerPixel, value);
    }
    pixels_ = std::move(out);
    bits_ = bytesPerPixel * 8;
    return 1;
}

int Ctga::toTexel12() {
    if (bits_ != 24 && bits_ != 32) return 0;
    const int inBytes = bits_ / 8;
    std::vector<uint8_t> out(size_t(width_) * size_t(height_) * 2);
    size_t i = 0;
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column, ++i) {
            const uint8_t* p = &pixels_[i * inBytes];
            uint16_t texel;
            // Without alpha, the dark pixels that must stay visible get the faintest blue. With
            // alpha, the pixel is kept or dropped by the dither: alpha 128 gives (128 * 7) >> 8 =
            // 3, which shows half the pixels, and 255 gives 6, which shows all.
            if (inBytes == 3)
                texel = isDarkButVisible(p) ? 0x0010 : texel12(p);
            else
                texel = ditherShows((p[3] * 7) >> 8, row, column) ? texel12(p) : 0;
            platform::putU16(&out[i * 2], texel);
        }
    }
    pixels_ = std::move(out);
    bits_ = 16;
    return 1;
}

int Ctga::flipRows() {
    const size_t rowBytes = size_t(width_) * size_t(bits_ / 8);
    // Swaps inwards from both ends; with five rows, 0 and 4 then 1 and 3 change places and row 2
    // stays.
    for (int k = 0; k < height_ / 2; ++k) {
        uint8_t* top = pixels_.data() + k * rowBytes;
        uint8_t* bottom = pixels_.data() + (height_ - 1 - k) * rowBytes;
        std::swap_ranges(top, top + rowBytes, bottom);
    }
    return 1;
}
