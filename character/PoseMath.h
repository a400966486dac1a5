#pragma once

#include "foundation/Matrix34.h"

// The matrix steps the posing code writes again and again, as values.
namespace pose_math {

inline Cmatrix34 euler(const Cvector3& angles) {
    Cmatrix34 m;
    return m.fromEuler(angles);
}

// first, then second: the left operand applied first.
inline Cmatrix34 then(const Cmatrix34& first, const Cmatrix34& second) {
    Cmatrix34 m;
    return matMultiply(m, first, second);
}

inline Cmatrix34 inverseOf(const Cmatrix34& m) {
    Cmatrix34 r;
    return m.inverse(r);
}

inline Cmatrix34 rotationOnly(Cmatrix34 m) {
    return m.setPosition(Cvector3());
}

inline Cvector3 anglesOf(const Cmatrix34& m) {
    Cvector3 angles;
    return m.eulerAngles(angles);
}

}  // namespace pose_math
