/*
 * Handles the name and header fields that scene objects share.
 */
#include "scene/SceneObject.h"

#include <cstring>

void CsceneObject::copyHeader(const CsceneObject& source) {
    std::memcpy(name, source.name, sizeof name);
    type = source.type;
    next = source.next;
    // Only this object's links change; its neighbours are not relinked.
    previous = source.previous;
}

void CsceneObject::setName(std::string_view text) {
    // Zeroing first keeps the last byte 0 whatever the text's length.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
}

std::string_view CsceneObject::nameView() const {
    return std::string_view(name, ::strnlen(name, sizeof name));
}
