/*
 * Builds plane equations from a normal and a point, or from a face and the vertex array its
 * indices refer to. fromFace passes the normal from faceNormal on to facePlaneOffset, and both
 * work from corner 0. A face without a usable normal gives an all-zero plane, at distance 0 from
 * every finite point.
 */
#include "foundation/Plane.h"

#include "foundation/Face.h"
#include "foundation/Vertex.h"

#include <cmath>

namespace {

Cvector3 cornerPosition(const Cface& face, const Cvertex* vertices, int corner) {
    const Cvertex& v = vertices[face.index[corner]];
    return {v.x, v.y, v.z};
}

}  // namespace

Cplane& Cplane::fromNormalPoint(const Cvector3& n, const Cvector3& p) {
    nx = n.x;
    ny = n.y;
    nz = n.z;
    // The normal (0, 1, 0) through a point at y = 5 gives d = -5. The normal is not rescaled.
    d = -vecDot(n, p);
    return *this;
}

Cplane& Cplane::fromFace(const Cface& face, const Cvertex* vertices) {
    Cvector3 n = faceNormal(face, vertices);
    nx = n.x;
    ny = n.y;
    nz = n.z;
    d = facePlaneOffset(face, vertices, n);
    return *this;
}

Cvector3 faceNormal(const Cface& face, const Cvertex* vertices) {
    if (face.cornerCount < 3) return {};
    Cvector3 c0 = cornerPosition(face, vertices, 0);
    Cvector3 n;
    vecCross(n, cornerPosition(face, vertices, 1) - c0, cornerPosition(face, vertices, 2) - c0);
    n.normalize();
    // A vanishing cross product (collinear corners) has no direction: no NaN or infinity out.
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return {};
    return n;
}

float facePlaneOffset(const Cface& face, const Cvertex* vertices, const Cvector3& n) {
    if (face.cornerCount < 1) return 0;
    return -vecDot(n, cornerPosition(face, vertices, 0));
}
