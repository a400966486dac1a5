#pragma once

#include <cstddef>

namespace platform {
class File;
}

// The tagged chunks of the object and room files: a three-letter tag with its zero byte, an int32
// version (0 when written), then the record.

void writeChunkHeader(platform::File& file, const char (&tag)[4]);
// Reads a chunk's tag and version. A different tag, or a version above 0 whose layout is unknown,
// refuses the file (FileException, invalid file): reading on would misread everything after it.
void readChunkHeader(platform::File& file, const char (&tag)[4]);

// Name fields are written whole, as they stand. A stored name without its zero byte is cut to
// the field's last byte.
void writeNameField(platform::File& file, const char* field, size_t size);
void readNameField(platform::File& file, char* field, size_t size);
