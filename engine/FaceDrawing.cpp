// Drawing one queued face: masks, texture slot, wireframe, texture wave, near-plane clipping.
#include <cmath>

#include "engine/FaceQueue.h"
#include "engine/NearPlaneClip.h"
#include "engine/Pipeline3d.h"
#include "engine/Renderer.h"

namespace {

// Vertices in a run can be shared between faces, while the coordinates belong to a face's corner,
// so they are written again just before each draw.
void setTextureCoordinates(CrenderVertex& v, const Cface& face, int corner) {
    v.u = face.uv[corner][0];
    v.v = face.uv[corner][1];
}

// The texture wave: each corner's coordinates swing with its place and the frame time.
void wave(CrenderVertex& v, float frameSeconds) {
    // Without a source vertex the place is 0 and the corner swings with time alone.
    const float place = v.sourceVertex ? v.sourceVertex->x + v.sourceVertex->z : 0.0f;
    // The factor is 2π / 1000, so corners whose x + z differ by 1000 swing in step.
    const float phase = place * 0.0062831854f + frameSeconds;
    v.u += std::sin(phase) * 0.046875f;
    v.v += std::cos(phase) * 0.046875f;
}

}  // namespace

void CfaceQueue::drawQueuedFace(const CqueueEntry& entry) {
    Crenderer* renderer = pipeline_.renderer();
    const Cface& face = *entry.face;
    if (!renderer || (face.attributes & kFaceInvisible)) return;
    CrenderVertex* run = entry.vertices;
    CrenderVertex& a = run[face.index[0]];
    // Points and lines leave before the masks are applied, so they keep the face's own attributes.
    if (entry.corners == 1) {
        renderer->drawPoint(a, face.colour);
        return;
    }
    CrenderVertex& b = run[face.index[1]];
    if (entry.corners == 2) {
        setTextureCoordinates(a, face, 0);
        setTextureCoordinates(b, face, 1);
        renderer->drawLine(face.attributes, a, b, face.colour);
        return;
    }
    // Faces with remapped corners are drawn with their own corner indices.
    CrenderVertex& c = run[face.index[2]];
    // For a triangle d is the same vertex as a. Each write through d therefore needs the quad
    // check, or it would overwrite a's coordinates or wave them twice.
    CrenderVertex& d = entry.corners == 4 ? run[face.index[3]] : a;
    const bool quad = entry.corners == 4;

    // The OR comes last, so a bit cleared by andMask but present in orMask ends up set.
    uint32_t flags = (face.attributes & masks_.andMask) | masks_.orMask;
    // Slot -1 (no bank to show): the renderer draws the face without a texture, in its colour.
    const int slot = (flags & kFaceTextured) ? pipeline_.bankCache().slotForBank(face.texture) : -1;
    const Ccolour colour = (flags & kFaceWireframe) ? pipeline_.wireColour() : face.colour;

    setTextureCoordinates(a, face, 0);
    setTextureCoordinates(b, face, 1);
    setTextureCoordinates(c, face, 2);
    if (quad) setTextureCoordinates(d, face, 3);
    // Direct edges need valid screen positions at all four corners; with one behind the near plane
    // the quad goes through the clipper below.
    if ((flags & kFaceWireframe) && quad && !a.behind && !b.behind && !c.behind && !d.behind) {
        renderer->drawLine(flags, a, b, colour);
        renderer->drawLine(flags, b, c, colour);
        renderer->drawLine(flags, c, d, colour);
        renderer->drawLine(flags, d, a, colour);
        return;
    }
    // The wave adds to u and v, so it must follow the fresh coordinates above or it would build up
    // from draw to draw.
    if (flags & kFaceTextureWave) {
        const float seconds = pipeline_.frameSeconds();
        wave(a, seconds);
        wave(b, seconds);
        wave(c, seconds);
        if (quad) wave(d, seconds);
    }
    const CnearPlane plane{pipeline_.nearPlane(), pipeline_.centreXf(), pipeline_.centreYf()};
    if (quad)
        clipQuadNear(*renderer, plane, flags, a, b, c, d, colour, slot);
    else
        clipTriangleNear(*renderer, plane, flags, a, b, c, colour, slot);
}

// Takes corners already placed on screen, by value, so the caller's vertices stay unchanged. The
// queue's masks and near-plane clipping are not applied.
void CfaceQueue::drawTexturedTriangle(uint32_t flags, CrenderVertex a, CrenderVertex b,
                                      CrenderVertex c, int bank, Ccolour colour) {
    Crenderer* renderer = pipeline_.renderer();
    if (!renderer) return;
    for (CrenderVertex* v : {&a, &b, &c}) {
        v->z = 1.0f;
        // On the hardware device this gives a depth of 1 - 1 = 0, the very front.
        v->reciprocalDepth = 1.0f;
        v->fogAlpha = 255;
    }
    const int slot = (flags & kFaceTextured) ? pipeline_.bankCache().slotForBank(bank) : -1;
    renderer->drawTriangle(flags, a, b, c, slot, colour);
}
