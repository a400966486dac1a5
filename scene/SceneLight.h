#pragma once

#include "foundation/Mesh.h"
#include "scene/SceneObject.h"

// The editor's lamp mesh, shared by every light; it belongs to the engine start-up.
extern Cmesh* g_lampMesh;

// A scene object of type 2: three powers (0..255 as the Light page sets them), which the lighting
// multiplies by 8 to get the lamp's colour. Chunk "LIT".
class CsceneLight : public CsceneObject {
public:
    CsceneLight();

    const Cmesh* lampMesh = g_lampMesh;
    float red = 16;
    float green = 16;
    float blue = 16;

    void setColour(float r, float g, float b) {
        red = r;
        green = g;
        blue = b;
    }

    void write(platform::File& file) const override;
    int read(platform::File& file) override;
};
