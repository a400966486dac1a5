#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class File;
}

// Scene object and member names live in zero-padded 48-byte fields: at most 47 bytes and a zero.
inline constexpr int kObjectNameSize = 48;

// The abstract scene object: a model or a light, named, linked into the scene's object list.
class CsceneObject {
public:
    enum Type : int32_t { MODEL = 1, LIGHT = 2 };

    char name[kObjectNameSize] = {};
    int32_t type = 0;
    CsceneObject* next = nullptr;
    CsceneObject* previous = nullptr;
    // The scene's instances that place this object, and the block instances that take it as
    // their base model. Kept by the scene as instances come, go and change objects, so that the
    // block grid never walks the instance list to count them.
    int32_t instanceCount = 0;
    int32_t baseUseCount = 0;

    virtual ~CsceneObject() = default;
    CsceneObject(const CsceneObject&) = delete;
    CsceneObject& operator=(const CsceneObject&) = delete;

    // Copies the header (name, type, links) of another object.
    virtual void copyHeader(const CsceneObject& source);
    // Writes the object's chunk.
    virtual void write(platform::File& file) const = 0;
    // Reads the object's chunk: 0 on success; a chunk that is not this object's, or that fails
    // validation, throws FileException and leaves the object as it was.
    virtual int read(platform::File& file) = 0;

    // Sets the name, cut to 47 bytes.
    void setName(std::string_view text);
    std::string_view nameView() const;
    bool hasName(std::string_view text) const { return nameView() == text; }

protected:
    explicit CsceneObject(int32_t objectType) : type(objectType) {}
};

// Names the editor gives its generated objects: "!" auto-tiled blocks, "+" others (lights, the
// level generator's). A name typed by the user may not begin so.
inline bool isGeneratedName(std::string_view name) {
    return !name.empty() && (name[0] == '!' || name[0] == '+');
}
inline constexpr const char* kGeneratedNameRefused = "Un nom ne peut pas commencer par ! ou +.";

// Finds a scene object by name (the scene registry implements it).
class CobjectLookup {
public:
    virtual ~CobjectLookup() = default;
    virtual CsceneObject* findObject(std::string_view name) const = 0;
};
