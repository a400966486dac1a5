#pragma once

#include "foundation/Vector3.h"
#include "platform/File.h"

// A vector in the editor's files: x, y, z as little-endian floats.
inline Cvector3 readVector3(platform::File& file) {
    Cvector3 v;
    v.x = file.readF32();
    v.y = file.readF32();
    v.z = file.readF32();
    return v;
}

inline void writeVector3(platform::File& file, const Cvector3& v) {
    file.writeF32(v.x);
    file.writeF32(v.y);
    file.writeF32(v.z);
}
