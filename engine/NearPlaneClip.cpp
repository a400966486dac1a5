#include "engine/NearPlaneClip.h"

#include "engine/Renderer.h"

namespace {

// The point of the edge from a front corner to a behind one that lies on the near plane.
CrenderVertex crossing(const CrenderVertex& front, const CrenderVertex& behind,
                       const CnearPlane& plane) {
    CrenderVertex p = CrenderVertex::atDepth(front, behind, plane.z, plane.centreX, plane.centreY);
    p.sourceVertex = nullptr;
    p.owner = front.owner;
    p.behind = 0;
    return p;
}

}  // namespace

void clipTriangleNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                      const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                      Ccolour colour, int slot) {
    const CrenderVertex* v[3] = {&a, &b, &c};
    int behind = 0;
    for (const CrenderVertex* p : v) behind += p->behind != 0;
    auto at = [&](int k) -> const CrenderVertex& { return *v[(k + 3) % 3]; };
    switch (behind) {
        case 0:
            renderer.drawTriangle(flags, a, b, c, slot, colour);
            return;
        case 1: {
            int x = 0;
            while (!v[x]->behind) ++x;
            renderer.drawQuad(flags, at(x + 1), at(x - 1), crossing(at(x - 1), at(x), plane),
                              crossing(at(x + 1), at(x), plane), slot, colour);
            return;
        }
        case 2: {
            int f = 0;
            while (v[f]->behind) ++f;
            renderer.drawTriangle(flags, at(f), crossing(at(f), at(f + 1), plane),
                                  crossing(at(f), at(f - 1), plane), slot, colour);
            return;
        }
        default:
            return;
    }
}

void clipQuadNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                  const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                  const CrenderVertex& d, Ccolour colour, int slot) {
    const CrenderVertex* v[4] = {&a, &b, &c, &d};
    int behind = 0;
    for (const CrenderVertex* p : v) behind += p->behind != 0;
    auto at = [&](int k) -> const CrenderVertex& { return *v[(k + 4) % 4]; };
    switch (behind) {
        case 0:
            renderer.drawQuad(flags, a, b, c, d, slot, colour);
            return;
        case 1: {
            int x = 0;
            while (!v[x]->behind) ++x;
            const CrenderVertex last = crossing(at(x + 3), at(x), plane);
            renderer.drawQuad(flags, at(x + 1), at(x + 2), at(x + 3), last, slot, colour);
            renderer.drawTriangle(flags, at(x + 1), last, crossing(at(x + 1), at(x), plane), slot,
                                  colour);
            return;
        }
        case 2: {
            // Two adjacent corners X and next(X) behind; two opposite ones leave nothing.
            for (int x = 0; x < 4; ++x) {
                if (!at(x).behind || !at(x + 1).behind) continue;
                renderer.drawQuad(flags, at(x + 2), at(x + 3), crossing(at(x + 3), at(x), plane),
                                  crossing(at(x + 2), at(x + 1), plane), slot, colour);
                return;
            }
            return;
        }
        case 3: {
            int f = 0;
            while (v[f]->behind) ++f;
            renderer.drawTriangle(flags, at(f), crossing(at(f), at(f + 1), plane),
                                  crossing(at(f), at(f - 1), plane), slot, colour);
            return;
        }
        default:
            return;
    }
}
