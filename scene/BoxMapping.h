#pragma once

#include <cstdint>

#include "foundation/Vector3.h"

struct Cmesh;

// Box mapping classes by facing direction: 0 up, 5 down, 2 +x, 4 -x, 1 +z, 3 -z; ties go to y,
// then x, then z. -1 for a zero normal.
int boxMappingClass(const Cvector3& normal);

// What a template gives each class: presence, the texture of its last face, and the rectangle
// its faces' coordinates span.
struct CboxTemplate {
    struct Class {
        bool present = false;
        uint16_t texture = 0;
        float umin, umax, vmin, vmax;
    };
    Class classes[6];

    explicit CboxTemplate(const Cmesh& templateMesh);
};
