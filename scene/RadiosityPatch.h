#pragma once

#include <cstdint>

#include "foundation/Face.h"
#include "foundation/Vector3.h"

// The luminance of a colour whose x, y and z are red, green and blue.
inline float luminance(const Cvector3& c) {
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}
// Per-channel product.
inline Cvector3 channelProduct(const Cvector3& a, const Cvector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Half the length of a x b: the area of the triangle on a and b.
float triangleArea(const Cvector3& a, const Cvector3& b);

// One face of the lighting mesh as the radiosity sees it.
struct CradiosityPatch {
    Cvector3 unshot;         // light received (or emitted) and not yet passed on
    Cvector3 reflectance;    // share of arriving light reflected, per channel
    Cvector3 radiosity;      // all light received or emitted: the result
    int32_t oneSided = 0;    // hides only what lies behind its back
    int32_t seeThrough = 0;  // hides nothing and never passes light on
    Cvector3 corners[4];
    int32_t cornerCount = 0;    // 3 or 4; 0 for an inert patch
    Cvector3 edgeNormals[4];    // in the face, from each edge towards the centre
    float edgeOffsets[4] = {};  // -(corner i . edge normal i)
    float area = 0;
    Cvector3 normal;
    Cvector3 centre;

    // Corners already set (cornerCount of them); the colour and attributes come from the face.
    // A face without a surface (fewer than three corners, no area, a corner not finite) gives
    // an inert patch: no area, no light and no shadow.
    void initFromFace(const Cface& face, float scale);
    // Inside every edge's half-space.
    bool contains(const Cvector3& point) const {
        for (int i = 0; i < cornerCount; ++i)
            if (!(vecDot(point, edgeNormals[i]) + edgeOffsets[i] >= 0)) return false;
        return cornerCount > 0;
    }
    bool inert() const { return cornerCount == 0; }
    // The patch's sample points: for each corner (63 corner + centre) / 64.
    Cvector3 cornerSample(int corner) const {
        const Cvector3 s = corners[corner] * 63.0f + centre;
        return {s.x / 64.0f, s.y / 64.0f, s.z / 64.0f};
    }
};
