/*
 * Cuts triangles, quads and lines to a clip rectangle and hands what remains to the display
 * device, which does the drawing. Polygon corners are target positions, while lines, markers and
 * single pixels count from the clip rectangle's top left corner, which is added just before the
 * device call. The size must be set through init before setClip, since the rectangle is limited to
 * it. Frame, texture and setting calls go on to the device when there is one.
 */
#include "engine/D3dRenderer.h"

#include <algorithm>
#include <utility>

#include "engine/Cdd.h"
#include "engine/FloatToInt.h"
#include "engine/LineClip.h"
#include "foundation/Face.h"

namespace {

// One Sutherland-Hodgman pass: the corners on the inside of a boundary on one axis stay, and
// where an edge crosses it a corner is made exactly on it. Answers the new count, -1 when the
// polygon would not fit.
template <class Inside>
int clipPass(const CrenderVertex* in, int n, CrenderVertex* out, int32_t CrenderVertex::*axis,
             int32_t boundary, Inside inside) {
    // Walks the edges p to q, the last one closing back to the first corner. An inside p is
    // written before the crossing on its edge, which keeps the corners in order around the
    // polygon.
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CrenderVertex& p = in[i];
        const CrenderVertex& q = in[(i + 1) % n];
        const bool pIn = inside(p.*axis), qIn = inside(q.*axis);
        if (pIn) {
            if (count == Cd3dRenderer::kPolygonCorners) return -1;
            out[count++] = p;
        }
        if (pIn == qIn) continue;
        // Measured from the inside end whichever way the edge runs, so two polygons sharing an
        // edge get the same new corner and no gap opens between them. With the inside end at 30,
        // the other at 10 and the boundary at 15, t is 15 / 20 = 0.75. The ends lie on different
        // sides, so the divisor is not zero.
        const CrenderVertex& from = pIn ? p : q;
        const CrenderVertex& to = pIn ? q : p;
        const float t =
            float(int64_t(from.*axis) - boundary) / float(int64_t(from.*axis) - to.*axis);
        if (count == Cd3dRenderer::kPolygonCorners) return -1;
        CrenderVertex& made = out[count++];
        made = CrenderVertex::atScreenEdge(from, to, t);
        // Set outright, so that rounding in the interpolation cannot leave the corner beside the
        // boundary.
        made.*axis = boundary;
        made.sourceVertex = from.sourceVertex;
        made.owner = from.owner;
        made.behind = 0;
    }
    return count;
}

}  // namespace

// Without a device the setters do nothing and keep no value for later, and the getters answer zero
// or a default colour.
void Cd3dRenderer::show() {
    if (device_) device_->Show();
}

void Cd3dRenderer::setFogEnable(int on) {
    if (device_) device_->setFogEnable(on);
}

int Cd3dRenderer::fogEnable() const {
    return device_ ? device_->fogEnable() : 0;
}

void Cd3dRenderer::setDither(int on) {
    if (device_) device_->setDither(on);
}

int Cd3dRenderer::dither() const {
    return device_ ? device_->dither() : 0;
}

void Cd3dRenderer::setTextureFiltering(int on) {
    if (device_) device_->setTextureFiltering(on);
}

int Cd3dRenderer::textureFiltering() const {
    return device_ ? device_->textureFiltering() : 0;
}

void Cd3dRenderer::setFogColour(Ccolour colour) {
    if (device_) device_->setFogColour(colour);
}

Ccolour Cd3dRenderer::fogColour() const {
    return device_ ? device_->fogColour() : Ccolour{};
}

void Cd3dRenderer::fillRectangle(int x0, int y0, int x1, int y1, Ccolour colour) {
    if (device_) device_->FillRectangle(x0, y0, x1, y1, colour);
}

void Cd3dRenderer::beginFrame(int clearDepth) {
    if (device_) device_->beginRender(clearDepth);
}

// Negative sizes count as zero. A zero width or height puts the last column or row at -1, which
// makes the clip rectangle empty and stops polygons, lines and pixels.
void Cd3dRenderer::init(int width, int height, int) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    setClip(0, 0, width_ - 1, height_ - 1);
}

// Both corners are inclusive, so an extent is the last relative position, not a size: columns 100
// to 299 give extentX_ 199. An empty rectangle leaves the old extents standing, so empty_ has to
// be tested before they are used.
void Cd3dRenderer::setClip(int x0, int y0, int x1, int y1) {
    x0_ = std::max(x0, 0);
    y0_ = std::max(y0, 0);
    x1_ = std::min(x1, width_ - 1);
    y1_ = std::min(y1, height_ - 1);
    empty_ = x1_ < x0_ || y1_ < y0_;
    if (!empty_) {
        extentX_ = x1_ - x0_;
        extentY_ = y1_ - y0_;
    }
}

int Cd3dRenderer::endFrame() {
    if (device_) device_->endRender();
    return 0;
}

void Cd3dRenderer::suspendScene() {
    if (device_) device_->endScene();
}

// Begins a scene again without clearing the depth buffer, so depths drawn before the pause still
// count. The device's default render states are set again as well.
void Cd3dRenderer::resumeScene() {
    if (device_) device_->resumeRender();
}

void Cd3dRenderer::drawTriangle(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                                const CrenderVertex& c, int slot, Ccolour colour) {
    const CrenderVertex* corners[3] = {&a, &b, &c};
    drawPolygon(flags, corners, 3, slot, colour);
}

void Cd3dRenderer::drawQuad(uint32_t flags, const CrenderVertex& a, const CrenderVertex& b,
                            const CrenderVertex& c, const CrenderVertex& d, int slot,
                            Ccolour colour) {
    const CrenderVertex* corners[4] = {&a, &b, &c, &d};
    drawPolygon(flags, corners, 4, slot, colour);
}

// Takes three or four corners; any count but three is read as four on the unclipped path.
void Cd3dRenderer::drawPolygon(uint32_t flags, const CrenderVertex* const* corners, int n, int slot,
                               Ccolour colour) {
    if (!device_ || empty_) return;
    bool horizontal = false, vertical = false;
    for (int i = 0; i < n; ++i) {
        // Stricter than the clipping below: with x1_ 639, a corner at 640 sends the polygon to the
        // passes, which then keep it because their far boundary is 640.
        horizontal |= corners[i]->screenX > x1_ || corners[i]->screenX < x0_;
        vertical |= corners[i]->screenY > y1_ || corners[i]->screenY < y0_;
    }
    if (!horizontal && !vertical) {
        if (n == 3)
            device_->drawTriangle(flags, *corners[0], *corners[1], *corners[2], slot, colour);
        else
            device_->drawQuad(flags, *corners[0], *corners[1], *corners[2], *corners[3], slot,
                              colour);
        return;
    }
    // The two member buffers swap roles after each pass, so in holds the latest polygon. An axis
    // with no corner outside is skipped.
    CrenderVertex* in = polygons_[0].data();
    CrenderVertex* out = polygons_[1].data();
    for (int i = 0; i < n; ++i) in[i] = *corners[i];
    // Columns x0 .. x1 + 1 and rows y0 .. y1 + 1: the far boundaries lie one past the last
    // pixel, where the edges of a polygon that covers the last pixel end.
    auto pass = [&](int32_t CrenderVertex::*axis, int32_t boundary, bool low) {
        // A polygon that outgrew the buffer stays at -1 through the remaining passes.
        if (n < 0) return;
        n = low ? clipPass(in, n, out, axis, boundary, [&](int32_t v) { return v >= boundary; })
                : clipPass(in, n, out, axis, boundary, [&](int32_t v) { return v <= boundary; });
        std::swap(in, out);
    };
    if (horizontal) {
        pass(&CrenderVertex::screenX, x0_, true);
        pass(&CrenderVertex::screenX, x1_ + 1, false);
    }
    if (vertical) {
        pass(&CrenderVertex::screenY, y0_, true);
        pass(&CrenderVertex::screenY, y1_ + 1, false);
    }
    // Draws a fan around the first corner: five corners give 0 1 2, 0 2 3 and 0 3 4. A count below
    // three, including -1, draws nothing.
    for (int i = 1; i + 1 < n; ++i)
        device_->drawTriangle(flags, in[0], in[i], in[i + 1], slot, colour);
}

void Cd3dRenderer::drawLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) {
    if (!device_ || empty_) return;
    if (!(flags & kFaceGouraud)) {
        drawFlatLine(flags, a, b, colour);
        return;
    }
    // In 64 bits, so that far-off ends cannot overflow.
    struct End {
        int64_t x, y;
        const CrenderVertex* vertex;
    };
    End p{a.screenX, a.screenY, &a}, q{b.screenX, b.screenY, &b};
    // Moves an outside end along the line to the boundary; the other coordinate moves by the
    // same fraction, truncated toward zero.
    auto moveTo = [](End& outside, const End& other, int64_t End::*along, int64_t End::*across,
                     int64_t boundary) {
        // From (0, -10) towards (100, 30) with boundary 0, f is 10 / 40 = 0.25, so the end moves
        // to (25, 0).
        const float f = float(boundary - outside.*along) / float(other.*along - outside.*along);
        outside.*across += truncToInt(f * float(other.*across - outside.*across));
        outside.*along = boundary;
    };
    // Sorting and then rejecting lines wholly outside leaves the other end on the inner side of
    // the boundary, so moveTo does not divide by zero. Each End carries its vertex pointer through
    // the swaps.
    if (p.y > q.y) std::swap(p, q);
    if (q.y < 0 || p.y > extentY_) return;
    if (p.y < 0) moveTo(p, q, &End::y, &End::x, 0);
    if (q.y > extentY_) moveTo(q, p, &End::y, &End::x, extentY_);
    // Sorted anew by column, since the row order no longer matters. The columns must be tested
    // after the row clipping, which may have moved them.
    if (p.x > q.x) std::swap(p, q);
    if (q.x < 0 || p.x > extentX_) return;
    if (p.x < 0) moveTo(p, q, &End::x, &End::y, 0);
    if (q.x > extentX_) moveTo(q, p, &End::x, &End::y, extentX_);
    for (End* e : {&p, &q}) e->y = std::clamp<int64_t>(e->y, 0, extentY_);
    // Each end keeps its own depth; the device takes target positions.
    CrenderVertex from = *p.vertex, to = *q.vertex;
    from.setScreen(int32_t(p.x + x0_), int32_t(p.y + y0_));
    to.setScreen(int32_t(q.x + x0_), int32_t(q.y + y0_));
    device_->drawLine(flags, from, to, colour);
}

void Cd3dRenderer::drawFlatLine(uint32_t flags, CrenderVertex a, CrenderVertex b, Ccolour colour) {
    // Clipped as the software renderer clips its flat lines, so that both start and end on the
    // same pixels; each end keeps the depth of the vertex it came from.
    const std::optional<CclippedLine> clipped =
        clipFlatLine(a.screen(), b.screen(), extentX_, extentY_);
    if (!clipped) return;
    // The clipped ends may come back in the opposite order; pIsFrom tells which vertex belongs to
    // p.
    CrenderVertex from = clipped->pIsFrom ? a : b, to = clipped->pIsFrom ? b : a;
    // Truncated while still relative to the clip rectangle, then shifted: px 12.7 with x0_ 100
    // gives column 112.
    from.setScreen(truncToInt(clipped->px) + x0_, truncToInt(clipped->py) + y0_);
    to.setScreen(truncToInt(clipped->qx) + x0_, truncToInt(clipped->qy) + y0_);
    device_->drawLine(flags, from, to, colour);
}

int Cd3dRenderer::loadTexture(int slot, std::string_view path) {
    if (!device_ || slot < 0 || slot >= textureSlotCount()) return 0;
    return device_->setTextureFile(slot, path);
}

int Cd3dRenderer::textureSlotCount() const {
    return device_ ? device_->textureSlotCount() : 0;
}

// Only the position of v is used; the marker brings its own depth and fog value.
void Cd3dRenderer::drawPoint(CrenderVertex v, Ccolour colour) {
    drawMarker(v.screenX, v.screenY, colour);
}

// Outlines a square five pixels wide around the point: x 10 gives columns 8 to 12. The sums are
// made in 64 bits and saturated, so a point near the integer limits does not wrap round to the
// other side. Each side is clipped as a flat line of its own, so a marker partly outside still
// shows the sides that reach the rectangle.
void Cd3dRenderer::drawMarker(int x, int y, Ccolour colour) {
    // Marker lines lie in front of everything.
    auto corner = [](int64_t cx, int64_t cy) {
        CrenderVertex v{};
        v.setScreen(saturateToInt(cx), saturateToInt(cy));
        v.reciprocalDepth = 1.0f;
        v.fogAlpha = -1;
        return v;
    };
    const int64_t x0 = int64_t(x) - 2, x1 = int64_t(x) + 2;
    const int64_t y0 = int64_t(y) - 2, y1 = int64_t(y) + 2;
    drawLine(0, corner(x0, y0), corner(x0, y1), colour);
    drawLine(0, corner(x0, y1), corner(x1, y1), colour);
    drawLine(0, corner(x1, y1), corner(x1, y0), colour);
    drawLine(0, corner(x1, y0), corner(x0, y0), colour);
}

// Positions run from 0 to the extents inclusive; the clip corner is added only after the test.
void Cd3dRenderer::putPixel(int x, int y, uint16_t pixel) {
    if (!device_ || empty_ || x < 0 || y < 0 || x > extentX_ || y > extentY_) return;
    device_->putPixel(x + x0_, y + y0_, pixel);
}

void Cd3dRenderer::freeTexture(int slot) {
    if (device_) device_->forgetCachedTexture(slot);
}

void Cd3dRenderer::freeAllTextures() {
    if (device_) device_->releaseTextureCache();
}
