// Lines, points, markers and single pixels of the software renderer. All take positions
// relative to the clip rectangle and are clipped to it before a pixel is written.
#include <algorithm>
#include <utility>

#include "engine/FloatToInt.h"
#include "engine/LineClip.h"
#include "engine/SoftRenderer.h"

namespace {

// value >> n for any n: a negative n shifts left, and a shift past the width gives 0.
uint32_t shiftRight(uint32_t value, int n) {
    if (n >= 32 || n <= -32) return 0;
    return n >= 0 ? value >> n : value << -n;
}

CrenderVertex screenPoint(int64_t x, int64_t y) {
    CrenderVertex v{};
    v.setScreen(saturateToInt(x), saturateToInt(y));
    return v;
}

}  // namespace

void CsoftRenderer::drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) {
    if (!clipOrigin_) return;
    if (flags & kFaceGouraud)
        drawGouraudLine(a, b);
    else
        drawFlatLine(flags, a.screen(), b.screen(), colour);
}

void CsoftRenderer::drawPoint(CrenderVertex v, Ccolour colour) {
    drawMarker(v.screenX, v.screenY, colour);
}

void CsoftRenderer::drawMarker(int x, int y, Ccolour colour) {
    const int64_t x0 = int64_t(x) - 2, x1 = int64_t(x) + 2;
    const int64_t y0 = int64_t(y) - 2, y1 = int64_t(y) + 2;
    drawLine(0, screenPoint(x0, y0), screenPoint(x0, y1), colour);
    drawLine(0, screenPoint(x0, y1), screenPoint(x1, y1), colour);
    drawLine(0, screenPoint(x1, y1), screenPoint(x1, y0), colour);
    drawLine(0, screenPoint(x1, y0), screenPoint(x0, y0), colour);
}

void CsoftRenderer::putPixel(int x, int y, uint16_t pixel) {
    if (!clipOrigin_ || x < 0 || x > maxX_ || y < 0 || y > maxY_) return;
    Command& command = nextCommand();
    command.type = CommandType::pixel;
    command.pixel = {x, y, pixel};
    submit(y, y + 1);
}

void CsoftRenderer::recordLine(const Line& line, int top, int bottom) {
    Command& command = nextCommand();
    command.type = CommandType::line;
    command.line = line;
    submit(top, bottom);
}

void CsoftRenderer::drawFlatLine(uint32_t, Cpoint2 from, Cpoint2 to, Ccolour colour) {
    if (!clipOrigin_) return;
    const std::optional<CclippedLine> clipped = clipFlatLine(from, to, maxX_, maxY_);
    if (!clipped) return;
    const struct { float x, y; } p{clipped->px, clipped->py}, q{clipped->qx, clipped->qy};

    Line line{};
    line.gouraud = false;
    line.pixel = packColour(colour);
    line.px = truncToInt(p.x);
    line.py = truncToInt(p.y);
    line.qx = truncToInt(q.x);
    line.qy = truncToInt(q.y);
    line.dx = truncToInt(q.x - p.x);
    line.dy = truncToInt(q.y - p.y);
    line.rowStep = 1;
    if (line.dy < 0) {
        line.rowStep = -1;
        line.dy = -line.dy;
    }
    recordLine(line, std::min(line.py, line.qy), std::max(line.py, line.qy) + 1);
}

void CsoftRenderer::drawGouraudLine(const CrenderVertex& a, const CrenderVertex& b) {
    if (!clipOrigin_) return;
    // Position and the B, G, R channels as 8.8 values.
    struct End {
        int64_t x, y;
        int64_t channel[3];
    };
    auto endOf = [](const CrenderVertex& v) {
        return End{v.screenX, v.screenY, {v.colour.b * 256, v.colour.g * 256, v.colour.r * 256}};
    };
    // Moves the outside end toward the other along the line until `along` reaches the boundary.
    auto moveTo = [](End& outside, const End& other, int64_t End::*along, int64_t End::*across,
                     int64_t boundary) {
        const float f = float(boundary - outside.*along) / float(other.*along - outside.*along);
        outside.*across += truncToInt(f * float(other.*across - outside.*across));
        for (int k = 0; k < 3; ++k)
            outside.channel[k] += truncToInt(f * float(other.channel[k] - outside.channel[k]));
        outside.*along = boundary;
    };
    End p = endOf(a), q = endOf(b);
    if (p.y > q.y) std::swap(p, q);
    if (q.y < 0 || p.y > maxY_) return;
    if (p.y < 0) moveTo(p, q, &End::y, &End::x, 0);
    if (q.y > maxY_) moveTo(q, p, &End::y, &End::x, maxY_);
    if (p.x > q.x) std::swap(p, q);
    if (q.x < 0 || p.x > maxX_) return;
    if (p.x < 0) moveTo(p, q, &End::x, &End::y, 0);
    if (q.x > maxX_) moveTo(q, p, &End::x, &End::y, maxX_);
    for (End* e : {&p, &q}) e->y = std::clamp<int64_t>(e->y, 0, maxY_);

    Line line{};
    line.gouraud = true;
    line.px = int(p.x);
    line.py = int(p.y);
    line.dx = int(q.x - p.x);
    const int dy = int(q.y - p.y);
    line.dy = dy < 0 ? -dy : dy;
    line.rowStep = dy < 0 ? -1 : 1;
    // 16-bit accumulators, as the channels never leave 0..0xFFFF between the ends.
    const int steps = line.dx < line.dy ? line.dy : line.dx;
    for (int k = 0; k < 3; ++k) {
        line.colour[k] = static_cast<uint16_t>(p.channel[k]);
        line.step[k] = steps > 0 ? static_cast<uint16_t>((q.channel[k] - p.channel[k]) / steps) : 0;
    }
    line.greenShift = 11 - green_.shift;
    line.redShift = 11 - red_.shift;
    recordLine(line, int(std::min(p.y, q.y)), int(std::max(p.y, q.y)) + 1);
}

// Both kinds walk the whole line in every band it crosses and write only that band's rows, so
// that the pixels are those of one walk.
void CsoftRenderer::runLine(const Line& line, int r0, int r1) {
    auto inBand = [&](int y) { return y >= r0 && y < r1; };
    if (!line.gouraud) {
        int px = line.px, py = line.py, qx = line.qx, qy = line.qy;
        const int dx = line.dx, dy = line.dy, rowStep = line.rowStep;
        // Drawn from both ends at once.
        auto plot = [&] {
            if (inBand(py)) rowPixels(py)[px] = line.pixel;
            if (inBand(qy)) rowPixels(qy)[qx] = line.pixel;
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
            rowPixels(y)[x] = static_cast<uint16_t>(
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
