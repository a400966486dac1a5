#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/FileException.h"

namespace platform {

// A buffered binary file with the editor's failure model: open reports a cause, every later
// failure throws FileException. Names go through resolvePath.
//
// A file opened with createWrite is written to a temporary file beside its target and renamed
// over the target by close(); a file that is never closed (an exception left the writer, or
// abort() was called) is discarded, so a failed save leaves the previous file intact.
class File {
public:
    enum class Mode { read, createWrite };
    enum class Origin { begin, current, end };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False on failure, with the cause in *error when given.
    bool open(std::string_view name, Mode mode, FileException* error = nullptr);
    bool isOpen() const { return stream_ != nullptr; }

    // Reads exactly n bytes; fewer throws endOfFile.
    void read(void* destination, size_t n);
    // Reads up to n bytes and returns how many were read.
    size_t readSome(void* destination, size_t n);
    void write(const void* source, size_t n);
    void seek(int64_t offset, Origin origin = Origin::begin);
    int64_t position() const;
    int64_t length() const;
    int64_t remaining() const { return length() - position(); }

    // Finishes the file: a written file replaces its target only now.
    void close();
    // Closes without error; a file being written is discarded.
    void abort();

    const std::string& path() const { return path_; }

    // Little-endian fields.
    uint8_t readU8();
    uint16_t readU16();
    int16_t readI16() { return static_cast<int16_t>(readU16()); }
    uint32_t readU32();
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    float readF32();
    void writeU8(uint8_t value) { write(&value, 1); }
    void writeU16(uint16_t value);
    void writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeU32(uint32_t value);
    void writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    void writeF32(float value);

    // Refuses the file (invalidFile) unless 0 <= count and count records of recordSize bytes
    // fit in what remains: to be called before a count read from the file is used.
    void requireRecords(int64_t count, int64_t recordSize) const;

private:
    std::FILE* stream_ = nullptr;
    Mode mode_ = Mode::read;
    std::string path_;           // resolved target
    std::string temporaryPath_;  // createWrite only
    mutable int64_t length_ = -1;
};

}  // namespace platform
