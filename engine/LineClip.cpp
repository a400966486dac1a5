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
    // Clips to 0..limit along one axis, sliding the ends along the line on the other; false when
    // the line lies wholly outside.
    auto clipAxis = [&](float Point::*along, float Point::*across, float limit) {
        order(p.*along > q.*along);
        if (q.*along < 0 || p.*along > limit) return false;
        if (p.*along < 0) {
            p.*across -= (q.*across - p.*across) * p.*along / (q.*along - p.*along);
            p.*along = 0;
        }
        if (q.*along > limit) {
            q.*across -= (q.*along - limit) * (q.*across - p.*across) / (q.*along - p.*along);
            q.*along = limit;
        }
        return true;
    };
    const float right = float(maxX), bottom = float(maxY);
    if (!clipAxis(&Point::y, &Point::x, bottom) || !clipAxis(&Point::x, &Point::y, right))
        return std::nullopt;
    // Rounding on far-off ends may leave a hair outside.
    p.y = std::clamp(p.y, 0.0f, bottom);
    q.y = std::clamp(q.y, 0.0f, bottom);
    return CclippedLine{p.x, p.y, q.x, q.y, pIsFrom};
}
