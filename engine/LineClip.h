#pragma once

#include <optional>

#include "engine/RenderVertex.h"

// A flat line's ends clipped to the rectangle 0..maxX by 0..maxY, in floats: an end outside moves
// along the line to the edge it crosses, rows first, then columns. Both renderers clip by this,
// so that their lines start and end on the same pixels.
struct CclippedLine {
    float px, py, qx, qy;  // p above q (rows first), then p left of q
    bool pIsFrom;          // p is the clipped `from` end
};
std::optional<CclippedLine> clipFlatLine(Cpoint2 from, Cpoint2 to, int maxX, int maxY);
