#pragma once

#include "foundation/Vector3.h"

struct Cface;
struct Cvertex;

// n*p + d = 0; n*p + d is the signed distance when n is a unit vector.
struct Cplane {
    float nx = 0, ny = 0, nz = 0, d = 0;

    Cplane& fromNormalPoint(const Cvector3& n, const Cvector3& p);
    Cplane& fromFace(const Cface& face, const Cvertex* vertices);
    float distance(const Cvector3& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
    Cvector3 normal() const { return {nx, ny, nz}; }
};

// Unit normal of the face's first three corners, (c1 - c0) x (c2 - c0); the zero vector for a
// face of fewer than three corners or a zero-area corner triple.
Cvector3 faceNormal(const Cface& face, const Cvertex* vertices);
// -(n . c0)
float facePlaneOffset(const Cface& face, const Cvertex* vertices, const Cvector3& n);
