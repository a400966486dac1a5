/*
 * Computes where the eye of a view stands and how the world is turned into its axes. mouseMove
 * changes only angles or pan; position and rotation follow when updateView is next called. The
 * USER type orbits the target by its own angles and gets its rotation from lookAt, while the fixed
 * types use the angles passed in and shift the eye by pan.
 */
#include "engine/Camera.h"

#include <cmath>

#include "foundation/Angle.h"

Ccamera g_editorCamera;
Ccamera* g_curCamera = &g_editorCamera;

void Ccamera::reset() {
    angles = Cvector3();
    pan = Cvector3();
    rotation.setIdentity();
    position = Cvector3();
}

void Ccamera::updateView(const Cvector3& target, const Cvector3& viewAngles) {
    Cmatrix34 r;
    switch (type) {
        case USER: {
            r.fromEuler(angles);
            const Cvector3 lift(0, pan.y, 0);
            // The lift is added to both the eye and the point looked at, so pan.y raises the view
            // without tilting it.
            position = target + r.row(2) * pan.z + lift;
            lookAt(target + lift);
            return;
        }
        case FRONT:
            r.fromEuler(viewAngles);
            break;
        case TOP: {
            Cmatrix34 quarter, view;
            matMultiply(r, quarter.fromEuler(Cvector3(kHalfPi, 0, 0)), view.fromEuler(viewAngles));
            break;
        }
        case LEFT: {
            Cmatrix34 quarter, view;
            matMultiply(r, quarter.fromEuler(Cvector3(0, kHalfPi, 0)), view.fromEuler(viewAngles));
            break;
        }
        default:
            return;
    }
    // pan is in the view's own axes, so r carries it into the world. The stored rotation goes the
    // other way, from world to view, hence the inverse.
    position = target + r.rotate(pan);
    r.inverse(rotation);
}

void Ccamera::mouseMove(int dx, int dy) {
    // Widened to 64 bits because abs of the smallest int would overflow.
    const bool vertical = std::abs(int64_t(dy)) >= std::abs(int64_t(dx));
    switch (type) {
        case USER:
            if (vertical)
                angles.x += angleToRadians(float(dy));
            else
                angles.y += angleToRadians(float(dx));
            return;
        case FRONT:
        case TOP:
        case LEFT:
            // Five world units per pixel, taken in integers.
            if (vertical)
                pan.y += float(int64_t(5) * dy);
            else
                pan.x -= float(int64_t(5) * dx);
            return;
        default:
            return;
    }
}

void Ccamera::lookAt(const Cvector3& point) {
    const Cvector3 d = point - position;
    const float n = d.length();
    // Looking at the eye itself has no direction: keep the rotation rather than make NaNs.
    if (!(n > 0) || !std::isfinite(n)) return;
    const float e = d.x / n, f = d.y / n, g = d.z / n;
    // h is the horizontal share of the unit direction. A direction of (3, 0, 4) has length 5, so e
    // is 0.6, g is 0.8 and h is 1; straight up or down h is 0 and the divisions below would fail.
    const float h = std::sqrt(e * e + g * g);
    if (!(h > 0)) return;
    Cmatrix34 heading, pitch;
    heading.fromSinCos(0, 1, -e / h, g / h, 0, 1);
    pitch.fromSinCos(f, h, 0, 1, 0, 1);
    matMultiply(rotation, heading, pitch);
}

const char* Ccamera::typeName(int32_t type) {
    switch (type) {
        case USER:
            return "USER view";
        case FRONT:
            return "FRONT view";
        case TOP:
            return "TOP view";
        case LEFT:
            return "LEFT view";
        default:
            return "";
    }
}
