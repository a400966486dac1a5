#pragma once

#include <cstdint>

#include "foundation/Vector3.h"

class CsceneObject;
class CsceneModel;
class CsceneLight;
class CobjectLookup;

namespace platform {
class File;
}

// One placement of a scene object. Chunk "INS".
struct CsceneInstance {
    CsceneInstance* next = nullptr;
    CsceneInstance* previous = nullptr;
    Cvector3 rotation;  // Euler angles, radians
    Cvector3 position{0, 256, 0};
    CsceneObject* object = nullptr;
    // For an auto-tiled block: the model whose textures it takes. Not stored.
    CsceneModel* baseModel = nullptr;
    int32_t on = 1;

    void write(platform::File& file) const;
    // Reads the chunk; the object is looked up by its stored name, none when not found.
    int read(platform::File& file, const CobjectLookup& objects);
};

// The instance's object when it is a model (or a light); none for a missing instance.
CsceneModel* instanceModel(const CsceneInstance* instance);
CsceneLight* instanceLight(const CsceneInstance* instance);
