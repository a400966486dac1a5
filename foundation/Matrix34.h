#pragma once

#include "foundation/Vector3.h"

// A rigid transform: a 3x3 rotation stored by rows, then the translation. Points are row vectors,
// p' = p*R + t, so row i is the image of axis i; a product applies its left operand first.
struct Cmatrix34 {
    float m00 = 0, m01 = 0, m02 = 0;
    float m10 = 0, m11 = 0, m12 = 0;
    float m20 = 0, m21 = 0, m22 = 0;
    float tx = 0, ty = 0, tz = 0;

    Cmatrix34& setIdentity();
    Cmatrix34& fromTranslation(const Cvector3& t);
    Cmatrix34& fromAxes(const Cvector3& a, const Cvector3& b, const Cvector3& c);
    // Roll about z, then pitch about x, then heading about y (angles in radians).
    Cmatrix34& fromEuler(const Cvector3& angles);
    Cmatrix34& fromSinCos(float sx, float cx, float sy, float cy, float sz, float cz);
    Cmatrix34& fromEulerAndPosition(const Cvector3& angles, const Cvector3& position);
    Cmatrix34& copy(const Cmatrix34& m) { return *this = m; }
    Cmatrix34& setPosition(const Cvector3& t);
    // The rigid inverse into dst (rotation transposed); valid for orthonormal rotations only.
    Cmatrix34& inverse(Cmatrix34& dst) const;
    // Rotation whose row 2 looks from one point to the other; zero rows when they are equal.
    Cmatrix34& lookAt(const Cvector3& from, const Cvector3& to);
    // Rotates the rotation's columns about a unit axis; the translation is kept.
    Cmatrix34& rotateAxis(const Cvector3& axis, float angle);
    Cvector3& eulerAngles(Cvector3& out) const;
    float headingAngle() const;

    // p*R + t, and p*R alone.
    Cvector3 transform(const Cvector3& p) const {
        return {p.x * m00 + p.y * m10 + p.z * m20 + tx, p.x * m01 + p.y * m11 + p.z * m21 + ty,
                p.x * m02 + p.y * m12 + p.z * m22 + tz};
    }
    Cvector3 rotate(const Cvector3& p) const {
        return {p.x * m00 + p.y * m10 + p.z * m20, p.x * m01 + p.y * m11 + p.z * m21,
                p.x * m02 + p.y * m12 + p.z * m22};
    }
    Cvector3 row(int i) const {
        return i == 0   ? Cvector3(m00, m01, m02)
               : i == 1 ? Cvector3(m10, m11, m12)
                        : Cvector3(m20, m21, m22);
    }
    Cvector3 position() const { return {tx, ty, tz}; }

    // The twelve values in the order they are declared, m00 first and tz last.
    static constexpr int kValueCount = 12;
    float& value(int i) { return this->*kValues[i]; }
    float value(int i) const { return this->*kValues[i]; }

private:
    static constexpr float Cmatrix34::*kValues[kValueCount] = {
        &Cmatrix34::m00, &Cmatrix34::m01, &Cmatrix34::m02, &Cmatrix34::m10,
        &Cmatrix34::m11, &Cmatrix34::m12, &Cmatrix34::m20, &Cmatrix34::m21,
        &Cmatrix34::m22, &Cmatrix34::tx,  &Cmatrix34::ty,  &Cmatrix34::tz};
};

// dst = a, then b: rotation Ra*Rb, translation ta*Rb + tb.
Cmatrix34& matMultiply(Cmatrix34& dst, const Cmatrix34& a, const Cmatrix34& b);
// 1 when all twelve values differ by at most 0.00001.
int matEqual(const Cmatrix34& a, const Cmatrix34& b);
