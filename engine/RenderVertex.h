#pragma once

#include <cstdint>

#include "foundation/Colour.h"
#include "foundation/Vertex.h"

// A screen position in pixels.
struct Cpoint2 {
    int32_t x = 0;
    int32_t y = 0;

    Cpoint2 operator+(const Cpoint2& other) const { return {x + other.x, y + other.y}; }
    friend bool operator==(const Cpoint2&, const Cpoint2&) = default;
};

// A vertex handed to the renderers: transformed to view space, projected to integer screen
// coordinates, with its texture coordinates, lit colour and fog. Copied by value. A new one is
// at the origin, uncoloured, with no source, its fog not computed and not behind the near plane;
// the pipeline's pool is made once and refilled every frame.
struct CrenderVertex {
    float x = 0;  // view space, already times the horizontal focal length
    float y = 0;  // view space, already times the vertical focal length
    float z = 0;  // depth, positive in front of the camera
    int32_t screenX = 0;
    int32_t screenY = 0;  // rows grow downwards
    float u = 0;          // texels, 0..256 across a texture
    float v = 0;
    Ccolour colour;  // 0x80 per channel is neutral
    float reciprocalDepth = 0;
    const Cvertex* sourceVertex = nullptr;
    const void* owner = nullptr;  // the object the mesh belongs to, for picking
    int32_t fogAlpha = -1;        // 255 no fog .. 0 fully fogged; -1 not computed, taken as 255
    int32_t behind = 0;  // 1 while nearer than the near plane: the screen position is not valid

    void setScreen(int32_t sx, int32_t sy) {
        screenX = sx;
        screenY = sy;
    }
    Cpoint2 screen() const { return {screenX, screenY}; }

    // The point of edge a->b at that view depth, projected about the centre (near-plane
    // clipping). Source vertex, owner and behind flag are left to the caller.
    static CrenderVertex atDepth(const CrenderVertex& a, const CrenderVertex& b, float depth,
                                 float centreX, float centreY);
    // The point at screen parameter t (0 at a, 1 at b), perspective-correct (2-D clipping).
    // Source vertex, owner and behind flag are left to the caller.
    static CrenderVertex atScreenEdge(const CrenderVertex& a, const CrenderVertex& b, float t);
};
