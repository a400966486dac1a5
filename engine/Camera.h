#pragma once

#include <cstdint>

#include "foundation/Matrix34.h"

// The eye of a 3D view: a free orbiting camera or one of three fixed axis views. A world point p
// is carried into view space as (p - position) * rotation; view space looks along +z.
class Ccamera {
public:
    enum Type : int32_t { USER = 0, FRONT = 1, TOP = 2, LEFT = 3 };

    int32_t type = USER;
    Cvector3 angles;  // radians; turned by mouseMove (USER)
    // x, y: pan of the fixed views; y is also the USER look point's height above the target;
    // z: the USER eye's offset along the third row of its rotation (negative: behind).
    Cvector3 pan;
    Cmatrix34 rotation;  // world to view; translation always zero
    Cvector3 position;   // the eye

    Ccamera() { reset(); }

    // Angles, pan and position zero, rotation identity; the type is kept.
    void reset();
    // Recomputes position and rotation from the point looked at and, for the fixed views, the
    // given Euler angles.
    void updateView(const Cvector3& target, const Cvector3& viewAngles);
    // A mouse movement in pixels: the larger component wins, ties go to the vertical.
    void mouseMove(int dx, int dy);
    // Turns the rotation to look from the eye towards the point; a point straight above or below
    // the eye, or at it, keeps the previous rotation.
    void lookAt(const Cvector3& point);

    // "USER view", "FRONT view", "TOP view" or "LEFT view"; empty for another type.
    static const char* typeName(int32_t type);
};

// The Modeler's camera, and the camera of the drawing under way.
extern Ccamera g_editorCamera;
extern Ccamera* g_curCamera;
