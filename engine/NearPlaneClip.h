#pragma once

#include <cstdint>

#include "engine/RenderVertex.h"
#include "foundation/Colour.h"

class Crenderer;

// The near plane that polygons are cut against, and the screen centre that the cut points are
// projected about.
struct CnearPlane {
    float z;
    float centreX;
    float centreY;
};

// Draws a triangle or quad with its corners behind the near plane (their behind flag set)
// replaced by the points where their edges cross it, keeping the corner order and so the winding:
// one triangle or quad, a quad and a triangle, or nothing.
void clipTriangleNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                      const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                      Ccolour colour, int slot);
void clipQuadNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                  const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                  const CrenderVertex& d, Ccolour colour, int slot);
