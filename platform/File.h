#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileException.h"

namespace platform {

class PendingFiles;

// A binary file with the editor's failure model: open reports a cause, every later failure
// throws FileException. Names go through resolvePath.
//
// The editor's files are small next to memory, so a file opened for reading is read whole, in one
// call, when it is opened, and its fields are parsed from memory; a file being written is built in
// memory and written in one call when it is closed. Only regular files are read: a folder, a
// device or a pipe is refused at open with the cause invalidFile, and a file larger than
// 1 GiB with the cause generic.
//
// A file opened with createWrite goes to a temporary file beside its target, which close() fills,
// puts on the disk (a flush that fails is a failed write) and renames over the target, then puts
// the folder's new name on the disk (closeInto leaves the rename to a PendingFiles that replaces
// several files together); a file that is never closed (an exception left the writer, or abort()
// was called) is discarded, so a failed save leaves the previous file intact.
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
    bool isOpen() const { return open_; }

    // Reads exactly n bytes; fewer throws endOfFile.
    void read(void* destination, size_t n) {
        if (!open_ || mode_ != Mode::read) throw FileException(FileCause::accessDenied);
        if (position_ > size_ || n > size_ - position_) {
            position_ = std::max(position_, size_);
            throw FileException(FileCause::endOfFile);
        }
        if (n) std::memcpy(destination, bytes_.get() + position_, n);
        position_ += n;
    }
    // Reads up to n bytes and returns how many were read.
    size_t readSome(void* destination, size_t n);
    void write(const void* source, size_t n) {
        if (!open_ || mode_ != Mode::createWrite) throw FileException(FileCause::accessDenied);
        if (n == 0) return;
        const size_t end = position_ + n;
        if (end > capacity_) grow(end);
        if (position_ > size_) std::memset(bytes_.get() + size_, 0, position_ - size_);
        std::memcpy(bytes_.get() + position_, source, n);
        position_ = end;
        size_ = std::max(size_, end);
    }
    void seek(int64_t offset, Origin origin = Origin::begin);
    int64_t position() const { return open_ ? int64_t(position_) : 0; }
    int64_t length() const { return open_ ? int64_t(size_) : 0; }
    int64_t remaining() const { return length() - position(); }

    // Finishes the file: a written file replaces its target only now.
    void close();
    // Finishes a written file without replacing its target: it waits in pending, under the name
    // given for messages, to replace it along with the other files there (or to be discarded).
    void closeInto(PendingFiles& pending, std::string name);
    // Closes without error; a file being written is discarded.
    void abort();

    const std::string& path() const { return path_; }

    // Little-endian fields.
    uint8_t readU8() {
        uint8_t value;
        read(&value, 1);
        return value;
    }
    uint16_t readU16() {
        uint8_t b[2];
        read(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    int16_t readI16() { return static_cast<int16_t>(readU16()); }
    uint32_t readU32() {
        uint8_t b[4];
        read(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    float readF32() {
        const uint32_t bits = readU32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    void writeU8(uint8_t value) { write(&value, 1); }
    void writeU16(uint16_t value) {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        write(b, 2);
    }
    void writeI16(int16_t value) { writeU16(static_cast<uint16_t>(value)); }
    void writeU32(uint32_t value) {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        write(b, 4);
    }
    void writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    void writeF32(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        writeU32(bits);
    }

    // Refuses the file (invalidFile) unless 0 <= count and count records of recordSize bytes
    // fit in what remains: to be called before a count read from the file is used.
    void requireRecords(int64_t count, int64_t recordSize) const;

private:
    // Makes room for at least capacity bytes, keeping the first size_.
    void grow(size_t capacity);
    // The whole file (expected bytes, as measured when opened) into bytes_; false with errno set
    // on failure.
    bool readWhole(int fd, size_t expected);
    // Writes what was built into the temporary and closes it: 0, or the errno of the failure.
    int writeTemporary();
    void release();

    bool open_ = false;
    Mode mode_ = Mode::read;
    // The whole file read, or the file being written; not zeroed where nothing was put.
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t position_ = 0;
    int descriptor_ = -1;        // the temporary file of createWrite
    std::string path_;           // resolved target
    std::string temporaryPath_;  // createWrite only
};

}  // namespace platform
