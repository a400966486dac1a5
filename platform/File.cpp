#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Paths.h"

namespace platform {

FileException FileException::fromErrno(int error) {
    switch (error) {
        case 0:
            return FileException(FileCause::generic);
        case ENOENT:
            return FileException(FileCause::fileNotFound);
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            return FileException(FileCause::badPath);
        case EMFILE:
        case ENFILE:
            return FileException(FileCause::tooManyOpenFiles);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return FileException(FileCause::accessDenied);
        case ESPIPE:
            return FileException(FileCause::badSeek);
        case EIO:
            return FileException(FileCause::hardIO);
        case ETXTBSY:
            return FileException(FileCause::sharingViolation);
        case ENOSPC:
        case EDQUOT:
            return FileException(FileCause::diskFull);
        default:
            return FileException(FileCause::generic);
    }
}

namespace {

constexpr size_t kBufferSize = 1 << 16;

std::string folderOf(const std::string& path) {
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

File::~File() {
    abort();
}

bool File::open(std::string_view name, Mode mode, FileException* error) {
    abort();
    path_ = resolvePath(name);
    mode_ = mode;
    length_ = -1;
    auto fail = [&](int code) {
        if (error) *error = FileException::fromErrno(code);
        path_.clear();
        return false;
    };
    if (path_.empty()) return fail(ENOENT);

    if (mode == Mode::read) {
        stream_ = std::fopen(path_.c_str(), "rb");
        if (!stream_) return fail(errno);
        struct stat st;
        if (::fstat(::fileno(stream_), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(stream_);
            stream_ = nullptr;
            return fail(EISDIR);
        }
    } else {
        // Refuse early what the rename could not replace.
        struct stat st;
        if (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(EISDIR);
        std::string pattern = folderOf(path_) + "/." + std::string(fileNamePart(path_)) + ".XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        int fd = ::mkstemp(buffer.data());
        if (fd < 0) return fail(errno);
        ::fchmod(fd, newFileMode());
        temporaryPath_ = buffer.data();
        stream_ = ::fdopen(fd, "wb");
        if (!stream_) {
            int code = errno;
            ::close(fd);
            ::unlink(temporaryPath_.c_str());
            temporaryPath_.clear();
            return fail(code);
        }
    }
    std::setvbuf(stream_, nullptr, _IOFBF, kBufferSize);
    return true;
}

void File::read(void* destination, size_t n) {
    if (readSome(destination, n) != n) throw FileException(FileCause::endOfFile);
}

size_t File::readSome(void* destination, size_t n) {
    if (!stream_ || mode_ != Mode::read) throw FileException(FileCause::accessDenied);
    size_t got = std::fread(destination, 1, n, stream_);
    if (got != n && std::ferror(stream_)) throw FileException::fromErrno(errno);
    return got;
}

void File::write(const void* source, size_t n) {
    if (!stream_ || mode_ != Mode::createWrite) throw FileException(FileCause::accessDenied);
    if (n != 0 && std::fwrite(source, 1, n, stream_) != n) {
        int code = errno;
        throw FileException::fromErrno(code ? code : EIO);
    }
}

void File::seek(int64_t offset, Origin origin) {
    if (!stream_) throw FileException(FileCause::badSeek);
    int whence = origin == Origin::begin     ? SEEK_SET
                 : origin == Origin::current ? SEEK_CUR
                                             : SEEK_END;
    if (::fseeko(stream_, static_cast<off_t>(offset), whence) != 0)
        throw FileException(FileCause::badSeek);
}

int64_t File::position() const {
    if (!stream_) return 0;
    off_t at = ::ftello(stream_);
    return at < 0 ? 0 : static_cast<int64_t>(at);
}

int64_t File::length() const {
    if (!stream_) return 0;
    if (mode_ == Mode::read && length_ >= 0) return length_;
    if (mode_ == Mode::createWrite) std::fflush(stream_);
    struct stat st;
    int64_t size = ::fstat(::fileno(stream_), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    if (mode_ == Mode::read) length_ = size;
    return size;
}

void File::close() {
    if (!stream_) return;
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (mode_ == Mode::read) {
        std::fclose(stream);
        path_.clear();
        return;
    }
    bool written = std::fflush(stream) == 0 && !std::ferror(stream);
    int code = errno;
    if (std::fclose(stream) != 0 && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
    path_.clear();
    if (!written) throw FileException::fromErrno(code ? code : EIO);
}

void File::abort() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    path_.clear();
}

uint8_t File::readU8() {
    uint8_t value;
    read(&value, 1);
    return value;
}

uint16_t File::readU16() {
    uint8_t b[2];
    read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t File::readU32() {
    uint8_t b[4];
    read(b, 4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

float File::readF32() {
    uint32_t bits = readU32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void File::writeU16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    write(b, 2);
}

void File::writeU32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    write(b, 4);
}

void File::writeF32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    writeU32(bits);
}

void File::requireRecords(int64_t count, int64_t recordSize) const {
    if (count < 0) throw FileException(FileCause::invalidFile);
    if (recordSize > 0 && count > remaining() / recordSize)
        throw FileException(FileCause::endOfFile);
}

}  // namespace platform
