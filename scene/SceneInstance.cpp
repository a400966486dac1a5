/*
 * Stores one placement as an INS chunk and reads it back; the object goes to the file only by
 * name, so reading needs a lookup already filled with the objects.
 */
#include "scene/SceneInstance.h"

#include "platform/File.h"
#include "scene/Chunk.h"
#include "scene/SceneLight.h"
#include "scene/SceneModel.h"

void CsceneInstance::write(platform::File& file) const {
    // As long as the field, so an instance without an object still has kObjectNameSize bytes to
    // write.
    static const char kNoName[kObjectNameSize] = {};
    writeChunkHeader(file, "INS");
    writeNameField(file, object ? object->name : kNoName, kObjectNameSize);
    for (float value : {rotation.x, rotation.y, rotation.z, position.x, position.y, position.z})
        file.writeF32(value);
    file.writeI32(on);
}

int CsceneInstance::read(platform::File& file, const CobjectLookup& objects) {
    readChunkHeader(file, "INS");
    char objectName[kObjectNameSize];
    readNameField(file, objectName, sizeof objectName);
    float values[6];
    for (float& value : values) value = file.readF32();
    // Members change only after this last read; a throw before it leaves the instance untouched.
    const int32_t storedOn = file.readI32();
    rotation = Cvector3(values[0], values[1], values[2]);
    position = Cvector3(values[3], values[4], values[5]);
    on = storedOn;
    // Null for an unknown name; Cscene::adoptInstances then drops the instance and counts it.
    object = objects.findObject(objectName);
    return 0;
}

CsceneModel* instanceModel(const CsceneInstance* instance) {
    // The type tag must match before the static_cast below.
    if (!instance || !instance->object || instance->object->type != CsceneObject::MODEL)
        return nullptr;
    return static_cast<CsceneModel*>(instance->object);
}

CsceneLight* instanceLight(const CsceneInstance* instance) {
    if (!instance || !instance->object || instance->object->type != CsceneObject::LIGHT)
        return nullptr;
    return static_cast<CsceneLight*>(instance->object);
}
