/*
 * Turns a face of the lighting mesh into a patch, from corners the caller has set beforehand.
 * Corner count and finiteness are checked first, then the area, before anything is divided by
 * them; a failure resets the whole patch, flags and corners included. The centre has to be ready
 * before the edges, since each edge normal points towards it, and contains() later relies on those
 * normals.
 */
#include "scene/RadiosityPatch.h"

#include <cmath>

float triangleArea(const Cvector3& a, const Cvector3& b) {
    Cvector3 cross;
    vecCross(cross, a, b);
    return cross.length() * 0.5f;
}

namespace {

bool isFinite(const Cvector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void makeInert(CradiosityPatch& patch) {
    patch = CradiosityPatch();
}

}  // namespace

void CradiosityPatch::initFromFace(const Cface& face, float scale) {
    oneSided = (face.attributes & kFaceLightingBit) ? 1 : 0;
    seeThrough = (face.attributes & (kFaceTransparent | kFaceTranslucent)) ? 1 : 0;
    const int n = cornerCount;
    bool finite = n == 3 || n == 4;
    for (int i = 0; finite && i < n; ++i) finite = isFinite(corners[i]);
    if (!finite) return makeInert(*this);

    const Cvector3* c = corners;
    // A quad is split along the diagonal from corner 1 to corner 3; a unit square gives 0.5 + 0.5
    // = 1.
    if (n == 3)
        area = triangleArea(c[1] - c[0], c[2] - c[0]);
    else
        area = triangleArea(c[1] - c[0], c[3] - c[0]) + triangleArea(c[1] - c[2], c[3] - c[2]);
    // A face without a surface neither receives, nor emits, nor shadows: an emitter of no area
    // would otherwise spread an infinite light.
    if (!(area > 0) || !std::isfinite(area)) return makeInert(*this);

    const Cvector3 rgb(face.colour.r, face.colour.g, face.colour.b);
    if (face.attributes & kFaceEmitter) {
        const float scale2 = scale * scale;
        // The colour is spread over the scaled area: red 200, area 4 and scale 2 give 200 / 4 / 4
        // = 12.5.
        unshot.set(rgb.x / area / scale2, rgb.y / area / scale2, rgb.z / area / scale2);
        radiosity = unshot;
        reflectance = rgb;
        reflectance.normalize();
    } else {
        unshot = radiosity = Cvector3();
        // A channel of 255 becomes 0.99, so even a white face reflects a little less than it
        // receives.
        reflectance = rgb * 0.003882353f;
    }

    Cvector3 sum = c[0];
    for (int i = 1; i < n; ++i) sum = sum + c[i];
    centre.set(sum.x / float(n), sum.y / float(n), sum.z / float(n));
    vecCross(normal, c[1] - c[0], c[2] - c[1]);
    normal.normalize();

    for (int i = 0; i < n; ++i) {
        const Cvector3 e = c[(i + 1) % n] - c[i];
        const float e2 = vecDot(e, e);
        if (e2 == 0) {
            // Two corners in one place: that edge bounds nothing.
            edgeNormals[i] = Cvector3();
            edgeOffsets[i] = 0;
            continue;
        }
        // t places the foot of the perpendicular from the centre on the edge's line, 0 at corner i
        // and 1 at the next.
        const float t = vecDot(centre - c[i], e) / e2;
        const Cvector3 foot = c[i] + e * t;
        edgeNormals[i] = centre - foot;
        edgeNormals[i].normalize();
        edgeOffsets[i] = -vecDot(c[i], edgeNormals[i]);
    }
    for (int i = n; i < 4; ++i) {
        edgeNormals[i] = Cvector3();
        edgeOffsets[i] = 0;
    }
}
