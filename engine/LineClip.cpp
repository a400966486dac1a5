#include "engine/LineClip.h"

#include <algorithm>
#include <utility>

std::optional<CclippedLine> clipFlatLine(Cpoint2 from, Cpoint2 to, int maxX, int maxY) {
    struct Point {
        float x, y;
    };
    Point p{float(from.x), float(from.y)}, q{float(to.x), float(to.y)};
    bool pIsFrom = true;
    auto order = [&](bool swap) {
        if (!swap) return;
        std::swap(p, q);
        pIsFrom = !pIsFrom;
    };
    const float right = float(maxX), bottom = float(maxY);
    order(p.y > q.y);
    if (q.y < 0 || p.y > bottom) return std::nullopt;
    if (p.y < 0) {
        p.x -= (q.x - p.x) * p.y / (q.y - p.y);
        p.y = 0;
    }
    if (q.y > bottom) {
        q.x -= (q.y - bottom) * (q.x - p.x) / (q.y - p.y);
        q.y = bottom;
    }
    order(p.x > q.x);
    if (q.x < 0 || p.x > right) return std::nullopt;
    if (p.x < 0) {
        p.y -= (q.y - p.y) * p.x / (q.x - p.x);
        p.x = 0;
    }
    if (q.x > right) {
        q.y -= (q.x - right) * (q.y - p.y) / (q.x - p.x);
        q.x = right;
    }
    // Rounding on far-off ends may leave a hair outside.
    p.y = std::clamp(p.y, 0.0f, bottom);
    q.y = std::clamp(q.y, 0.0f, bottom);
    return CclippedLine{p.x, p.y, q.x, q.y, pIsFrom};
}
