#pragma once

// Pictures of 5-6-5 pixels, as the two renderers leave them in the back buffer, and how they are
// told apart.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace picture_comparison {

struct Rgb {
    int r, g, b;
};
// The channels on the 8-bit scale, each a multiple of its step (8, 4, 8).
inline Rgb rgb(uint16_t p) {
    return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3};
}
// The largest difference of one channel, in steps of 8 on the 8-bit scale.
inline int distance(uint16_t a, uint16_t b) {
    const Rgb x = rgb(a), y = rgb(b);
    const int d = std::max({std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
    return (d + 7) / 8;
}

class Picture {
public:
    Picture() = default;
    Picture(int width, int height)
        : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    uint16_t& at(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    uint16_t at(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Written as a PPM file into the folder $TARVEL_SAVE_PICTURES, for a look when two disagree.
    void save(const std::string& name) const {
        const char* folder = std::getenv("TARVEL_SAVE_PICTURES");
        if (!folder || empty()) return;
        std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6 %d %d 255\n", width_, height_);
        for (uint16_t p : pixels_) {
            const Rgb c = rgb(p);
            const unsigned char bytes[3] = {(unsigned char)c.r, (unsigned char)c.g,
                                            (unsigned char)c.b};
            std::fwrite(bytes, 1, 3, f);
        }
        std::fclose(f);
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint16_t> pixels_;
};

// Pixels of one kind in two pictures of one size: how many there are, how many differ by more
// than one step of a channel (the dithering of the hardware's target allows one), and the mean
// difference in steps.
struct Agreement {
    int pixels = 0;
    int beyondOneStep = 0;
    int withinTwoSteps = 0;
    double meanSteps = 0;
};
template <class Kind>
Agreement agreement(const Picture& a, const Picture& b, Kind kind) {
    Agreement out;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!kind(x, y)) continue;
            const int d = distance(a.at(x, y), b.at(x, y));
            ++out.pixels;
            out.beyondOneStep += d > 1;
            out.withinTwoSteps += d <= 2;
            sum += d;
        }
    out.meanSteps = out.pixels ? sum / out.pixels : 0;
    return out;
}

// Of the pixels of a that have exactly the value, the share that b has exactly there too, and
// how many there are.
struct Found {
    int pixels = 0;
    double share = 1;
};
inline Found foundAlike(const Picture& a, const Picture& b, uint16_t value) {
    Found out;
    int same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) != value) continue;
            ++out.pixels;
            same += b.at(x, y) == value;
        }
    if (out.pixels) out.share = double(same) / out.pixels;
    return out;
}

}  // namespace picture_comparison
