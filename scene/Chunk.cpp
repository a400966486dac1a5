/*
 * Writes and checks the tag and version in front of a record and moves name fields as raw bytes,
 * so reads must repeat the order and sizes of the writes.
 */
#include "scene/Chunk.h"

#include <cstring>

#include "platform/File.h"

void writeChunkHeader(platform::File& file, const char (&tag)[4]) {
    file.write(tag, 4);
    file.writeI32(0);
}

void readChunkHeader(platform::File& file, const char (&tag)[4]) {
    char stored[4];
    file.read(stored, 4);
    platform::requireValid(std::memcmp(stored, tag, 4) == 0);
    platform::requireValid(file.readI32() <= 0);
}

void writeNameField(platform::File& file, const char* field, size_t size) {
    file.write(field, size);
}

void readNameField(platform::File& file, char* field, size_t size) {
    file.read(field, size);
    // Assumes a size of at least 1.
    if (!std::memchr(field, 0, size)) field[size - 1] = 0;
}
