// Lines as a band draws them: the rows of the band, of a walk along the whole line.
#include "engine/BandRasteriser.h"
#include "engine/SoftRenderState.h"

using softraster::Line;

namespace {

// value >> n for any n: a negative n shifts left, and a shift past the width gives 0.
uint32_t shiftRight(uint32_t value, int n) {
    if (n >= 32 || n <= -32) return 0;
    return n >= 0 ? value >> n : value << -n;
}

}  // namespace

// Both kinds walk the whole line in every band it crosses and write only that band's rows, so
// that the pixels are those of one walk.
void CbandRasteriser::runLine(const Line& line, int r0, int r1) {
    auto inBand = [&](int y) { return y >= r0 && y < r1; };
    if (!line.gouraud) {
        int px = line.px, py = line.py, qx = line.qx, qy = line.qy;
        const int dx = line.dx, dy = line.dy, rowStep = line.rowStep;
        // Drawn from both ends at once.
        auto plot = [&] {
            if (inBand(py)) state_.rowPixels(py)[px] = line.pixel;
            if (inBand(qy)) state_.rowPixels(qy)[qx] = line.pixel;
        };
        if (dx >= dy) {
            int error = dx >> 1;
            for (int n = (dx >> 1) + 1; n > 0; --n) {
                plot();
                error += dy;
                ++px;
                --qx;
                if (error >= dx) {
                    py += rowStep;
                    qy -= rowStep;
                    error -= dx;
                }
            }
        } else {
            int error = dy >> 1;
            for (int n = (dy >> 1) + 1; n > 0; --n) {
                plot();
                error += dx;
                py += rowStep;
                qy -= rowStep;
                if (error >= dy) {
                    ++px;
                    --qx;
                    error -= dy;
                }
            }
        }
        return;
    }
    int x = line.px, y = line.py;
    const int dx = line.dx, m = line.dy, rowStep = line.rowStep;
    uint16_t colour[3] = {line.colour[0], line.colour[1], line.colour[2]};
    auto plot = [&] {
        if (inBand(y))
            state_.rowPixels(y)[x] = static_cast<uint16_t>(
                shiftRight(colour[1] & 0xF800u, line.greenShift) |
                shiftRight(colour[2] & 0xF800u, line.redShift) | (colour[0] >> 11));
        for (int k = 0; k < 3; ++k) colour[k] = static_cast<uint16_t>(colour[k] + line.step[k]);
    };
    if (dx < m) {
        int error = m >> 1;
        for (int n = 0; n <= m; ++n) {
            plot();
            int e = dx + error;
            y += rowStep;
            if (e >= m) {
                ++x;
                error = e - m;
            } else {
                error = e;
            }
        }
    } else {
        int error = dx >> 1;
        for (int n = 0; n <= dx; ++n) {
            plot();
            error += m;
            ++x;
            if (error >= dx) {
                y += rowStep;
                error -= dx;
            }
        }
    }
}
