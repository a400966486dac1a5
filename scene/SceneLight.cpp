/*
 * Starts a light at a dim grey and stores it as a LIT chunk: the name, then red, green and blue,
 * read back in that order.
 */
#include "scene/SceneLight.h"

#include <cstring>

#include "platform/File.h"
#include "scene/Chunk.h"

Cmesh* g_lampMesh = nullptr;

CsceneLight::CsceneLight() : CsceneObject(LIGHT) {
    setColour(16, 16, 16);
}

void CsceneLight::write(platform::File& file) const {
    writeChunkHeader(file, "LIT");
    writeNameField(file, name, sizeof name);
    file.writeF32(red);
    file.writeF32(green);
    file.writeF32(blue);
}

int CsceneLight::read(platform::File& file) {
    readChunkHeader(file, "LIT");
    // Held aside until the colours are read, so a throw midway keeps the old name.
    char storedName[kObjectNameSize];
    readNameField(file, storedName, sizeof storedName);
    const float r = file.readF32();
    const float g = file.readF32();
    const float b = file.readF32();
    std::memcpy(name, storedName, sizeof name);
    setColour(r, g, b);
    return 0;
}
