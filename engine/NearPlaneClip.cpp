/*
 * Cuts a triangle or quad at the near plane and hands what is left to the renderer at once. Both
 * entry functions wrap their corners in a Clipper, which counts the corners flagged as behind, and
 * the count picks the case. Edges that cross the plane get a new vertex on it, and the remaining
 * outline is sent as a triangle, a quad or one of each, with its corners in the original cyclic
 * order. The split rests on the vertices' behind flags, not on comparing z here, so the flags must
 * already match the plane passed in.
 */
#include "engine/NearPlaneClip.h"

#include <initializer_list>

#include "engine/Renderer.h"

namespace {

// A polygon's corners taken cyclically, with the near plane, the drawing state and the renderer.
template <int N>
class Clipper {
public:
    // Keeps pointers to the corners and a reference to the plane, so both must outlive the
    // clipper. The list must hold exactly N corners, since nothing checks it against the array.
    Clipper(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
            std::initializer_list<const CrenderVertex*> corners, Ccolour colour, int slot)
        : renderer_(renderer), plane_(plane), flags_(flags), colour_(colour), slot_(slot) {
        int k = 0;
        for (const CrenderVertex* v : corners) {
            corner_[k++] = v;
            behind_ += v->behind != 0;
        }
    }

    int behindCount() const { return behind_; }
    // Wraps an index either way round: with N = 3, k = -1 gives (-1 + 3) % 3 = 2, which lets
    // callers write x - 1 or x + 3 freely.
    const CrenderVertex& at(int k) const { return *corner_[(k % N + N) % N]; }
    // The first corner behind the near plane, or in front of it.
    int firstBehind() const { return first(true); }
    int firstInFront() const { return first(false); }

    // The point of the edge from a front corner to a behind one that lies on the near plane.
    CrenderVertex crossing(int front, int behind) const {
        const CrenderVertex& f = at(front);
        CrenderVertex p =
            CrenderVertex::atDepth(f, at(behind), plane_.z, plane_.centreX, plane_.centreY);
        p.sourceVertex = nullptr;
        p.owner = f.owner;
        p.behind = 0;
        return p;
    }

    void triangle(const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c) const {
        renderer_.drawTriangle(flags_, a, b, c, slot_, colour_);
    }
    void quad(const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
              const CrenderVertex& d) const {
        renderer_.drawQuad(flags_, a, b, c, d, slot_, colour_);
    }
    // Only corner f is in front: the triangle it makes with its two edges' crossings.
    void tip(int f) const { triangle(at(f), crossing(f, f + 1), crossing(f, f - 1)); }

private:
    // The last corner is returned untested, so the result means something only when a matching
    // corner exists; the callers' counts ensure that.
    int first(bool behind) const {
        int k = 0;
        while (k < N - 1 && (corner_[k]->behind != 0) != behind) ++k;
        return k;
    }

    Crenderer& renderer_;
    const CnearPlane& plane_;
    uint32_t flags_;
    Ccolour colour_;
    int slot_;
    const CrenderVertex* corner_[N];
    int behind_ = 0;
};

}  // namespace

void clipTriangleNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                      const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                      Ccolour colour, int slot) {
    const Clipper<3> clip(renderer, plane, flags, {&a, &b, &c}, colour, slot);
    switch (clip.behindCount()) {
        case 0:
            clip.triangle(a, b, c);
            return;
        case 1: {
            // With corner 0 behind, the quad is 1, 2, the cut of edge 2-0, the cut of edge 1-0.
            const int x = clip.firstBehind();
            clip.quad(clip.at(x + 1), clip.at(x - 1), clip.crossing(x - 1, x),
                      clip.crossing(x + 1, x));
            return;
        }
        case 2:
            clip.tip(clip.firstInFront());
            return;
        default:
            return;
    }
}

void clipQuadNear(Crenderer& renderer, const CnearPlane& plane, uint32_t flags,
                  const CrenderVertex& a, const CrenderVertex& b, const CrenderVertex& c,
                  const CrenderVertex& d, Ccolour colour, int slot) {
    const Clipper<4> clip(renderer, plane, flags, {&a, &b, &c, &d}, colour, slot);
    switch (clip.behindCount()) {
        case 0:
            clip.quad(a, b, c, d);
            return;
        case 1: {
            const int x = clip.firstBehind();
            // Five corners remain, drawn as a quad and a triangle; both use this one vertex, so
            // their shared edge matches exactly.
            const CrenderVertex last = clip.crossing(x + 3, x);
            clip.quad(clip.at(x + 1), clip.at(x + 2), clip.at(x + 3), last);
            clip.triangle(clip.at(x + 1), last, clip.crossing(x + 1, x));
            return;
        }
        case 2:
            // Two adjacent corners X and next(X) behind; two opposite ones leave nothing.
            for (int x = 0; x < 4; ++x) {
                // x = 3 pairs corner 3 with corner 0 through the wrap in at().
                if (!clip.at(x).behind || !clip.at(x + 1).behind) continue;
                clip.quad(clip.at(x + 2), clip.at(x + 3), clip.crossing(x + 3, x),
                          clip.crossing(x + 2, x + 1));
                return;
            }
            return;
        case 3:
            clip.tip(clip.firstInFront());
            return;
        default:
            return;
    }
}
