#include "platform/File.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/DiskSync.h"
#include "platform/Paths.h"
#include "platform/PendingFiles.h"

namespace platform {

FileException FileException::fromErrno(int error) {
    switch (error) {
        case 0:
            return FileException(FileCause::generic);
        case ENOENT:
            return FileException(FileCause::fileNotFound);
        case ENAMETOOLONG: {
            FileException tooLong(FileCause::badPath);
            tooLong.nameTooLong = true;
            return tooLong;
        }
        case ENOTDIR:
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

// The least a buffer grows by.
constexpr size_t kFirstRead = size_t(1) << 16;
// No file of the editor comes near this; anything larger is refused rather than read into memory.
constexpr size_t kLargestFile = size_t(1) << 30;

// The file a name stands for once its symbolic links are followed, so that a save writes where a
// link points and leaves the link; a link to nothing gives the name it points at. 0, or the errno.
int followLinks(const std::string& name, std::string& target) {
    target = name;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        if (links == 40) return ELOOP;
        std::vector<char> buffer(size_t(std::max<off_t>(st.st_size, PATH_MAX)) + 1);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno;
        if (size_t(n) >= buffer.size()) return ENAMETOOLONG;
        std::string pointsAt(buffer.data(), size_t(n));
        target = pointsAt.front() == '/' ? pointsAt : containingFolder(target) + "/" + pointsAt;
    }
}

// A file or folder without a single write bit is read-only, for the superuser as well: the
// permission check alone would let the superuser write where its owner said no.
int refuseReadOnly(const std::string& path, const struct stat& st) {
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// Longest name of a file in a folder, in bytes.
constexpr size_t kLongestName = 255;
constexpr size_t kRandomLetters = 6;

// "<folder>/.<name>.": the start of a temporary's name, the target's name cut where needed (not
// inside a UTF-8 character) so that the temporary's name, and the name PendingFiles keeps the
// previous file under, fit whatever the target's length.
std::string temporaryStem(const std::string& target) {
    std::string_view name = target;
    if (const size_t cut = target.rfind('/'); cut != std::string::npos) name.remove_prefix(cut + 1);
    const size_t room = kLongestName - PendingFiles::kKeptSuffix.size() - kRandomLetters - 2;
    if (name.size() > room) {
        size_t length = room;
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
        name = name.substr(0, length);
    }
    return containingFolder(target) + "/." + std::string(name) + ".";
}

// Creates a temporary beside the target, named after it: "<folder>/.<name>.<six letters>". A new
// file takes the usual mode (0666 less the umask, applied by the system); one that replaces a file
// takes that file's mode and owner, so a private file stays private and nothing is widened even
// while it is written. The descriptor, or -1 with errno set.
int createTemporary(const std::string& target, const struct stat* replaced, std::string& path) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string stem = temporaryStem(target);
    const mode_t mode = replaced ? (replaced->st_mode & 0777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kRandomLetters];
        if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return -1;
        path = stem;
        for (unsigned char r : random) path += kLetters[r % (sizeof kLetters - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0 && replaced) {
            const bool another = replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid();
            if (another && ::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
                // Only the superuser may give a file away: the new file is this user's then.
            }
            ::fchmod(fd, replaced->st_mode & 07777);
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// The largest buffer that a closed file gave back, for the next file to take: fresh pages from the
// system cost far more than the copy itself, and a room save writes several files in a row.
class SpareBuffer {
public:
    static constexpr size_t kLargestKept = size_t(64) << 20;

    // The spare buffer when it holds at least capacity bytes, else none.
    std::unique_ptr<uint8_t[]> take(size_t capacity, size_t& taken) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!bytes_ || capacity_ < capacity) return nullptr;
        taken = capacity_;
        capacity_ = 0;
        return std::move(bytes_);
    }
    void giveBack(std::unique_ptr<uint8_t[]> bytes, size_t capacity) {
        if (!bytes || capacity > kLargestKept) return;
        std::lock_guard<std::mutex> hold(lock_);
        if (capacity <= capacity_) return;
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

private:
    std::mutex lock_;
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// Never destroyed: files still open while the program ends through exit() give their buffers back
// after the static objects are gone.
SpareBuffer& spareBuffer() {
    static SpareBuffer& spare = *new SpareBuffer;
    return spare;
}

// Writes every byte, going on after short writes and interruptions.
bool writeAll(int fd, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, bytes, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        bytes += put;
        n -= size_t(put);
    }
    return true;
}

}  // namespace

File::~File() {
    abort();
}

void File::grow(size_t capacity) {
    capacity = std::max(capacity, std::max(capacity_ * 2, kFirstRead));
    size_t taken = 0;
    std::unique_ptr<uint8_t[]> bigger = spareBuffer().take(capacity, taken);
    if (bigger)
        capacity = taken;
    else
        bigger.reset(new uint8_t[capacity]);
    if (size_) std::memcpy(bigger.get(), bytes_.get(), size_);
    spareBuffer().giveBack(std::move(bytes_), capacity_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
}

bool File::readWhole(int fd, size_t expected) {
    if (expected > kLargestFile) {
        errno = EFBIG;
        return false;
    }
    try {
        grow(std::max<size_t>(expected, 1));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    // One call reads it all; the loop only goes on after a short read. A file that grew since it
    // was measured is read as it was, one that shrank as it is.
    while (size_ < expected) {
        const ssize_t got = ::read(fd, bytes_.get() + size_, expected - size_);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        size_ += size_t(got);
    }
    return true;
}

bool File::open(std::string_view name, Mode mode, FileException* error) {
    abort();
    path_ = resolvePath(name, mode == Mode::read ? Access::read : Access::write);
    mode_ = mode;
    auto fail = [&](int code) {
        if (error) *error = FileException::fromErrno(code);
        release();
        path_.clear();
        return false;
    };
    if (path_.empty()) return fail(ENOENT);

    if (mode == Mode::read) {
        // Only regular files are read: a device may never end and a pipe may never start (hence
        // the open that does not wait for a writer). Anything else is refused as a bad file.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return fail(errno);
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            fail(0);
            if (error) *error = FileException(FileCause::invalidFile);
            return false;
        }
        const bool read = readWhole(fd, size_t(std::max<off_t>(st.st_size, 0)));
        const int code = errno;
        ::close(fd);
        if (!read) return fail(code);
    } else {
        std::string target;
        if (const int code = followLinks(path_, target)) return fail(code);
        path_ = std::move(target);
        // Refuse early what the rename could not replace, or must not: a folder, a read-only
        // file, a file in a read-only folder.
        struct stat st;
        const bool replacing = ::stat(path_.c_str(), &st) == 0;
        if (!replacing && errno != ENOENT) return fail(errno);
        if (replacing && S_ISDIR(st.st_mode)) return fail(EISDIR);
        if (replacing)
            if (const int code = refuseReadOnly(path_, st)) return fail(code);
        struct stat folder;
        if (::stat(containingFolder(path_).c_str(), &folder) == 0)
            if (const int code = refuseReadOnly(containingFolder(path_), folder)) return fail(code);
        const int fd = createTemporary(path_, replacing ? &st : nullptr, temporaryPath_);
        if (fd < 0) {
            const int code = errno;
            temporaryPath_.clear();  // no temporary of ours: nothing to remove
            return fail(code);
        }
        descriptor_ = fd;
    }
    position_ = 0;
    open_ = true;
    return true;
}

size_t File::readSome(void* destination, size_t n) {
    if (!open_ || mode_ != Mode::read) throw FileException(FileCause::accessDenied);
    const size_t got = position_ < size_ ? std::min(n, size_ - position_) : 0;
    if (got) std::memcpy(destination, bytes_.get() + position_, got);
    position_ += got;
    return got;
}

void File::seek(int64_t offset, Origin origin) {
    if (!open_) throw FileException(FileCause::badSeek);
    const int64_t base = origin == Origin::begin     ? 0
                         : origin == Origin::current ? int64_t(position_)
                                                     : int64_t(size_);
    // As lseek: anywhere from the start on, also past the end.
    if (offset < -base || offset > INT64_MAX - base) throw FileException(FileCause::badSeek);
    position_ = size_t(base + offset);
}

void File::close() {
    if (!open_) return;
    open_ = false;
    if (mode_ == Mode::read) {
        release();
        path_.clear();
        return;
    }
    int code = writeTemporary();
    if (code == 0 && ::rename(temporaryPath_.c_str(), path_.c_str()) != 0) code = errno;
    if (code != 0) ::unlink(temporaryPath_.c_str());
    // The new name itself must reach the disk too, or the folder may still show the old file.
    if (code == 0) code = syncFolder(containingFolder(path_));
    temporaryPath_.clear();
    path_.clear();
    if (code != 0) throw FileException::fromErrno(code);
}

void File::closeInto(PendingFiles& pending, std::string name) {
    if (!open_ || mode_ != Mode::createWrite) throw FileException(FileCause::accessDenied);
    open_ = false;
    const int code = writeTemporary();
    if (code != 0) {
        abort();
        throw FileException::fromErrno(code);
    }
    pending.add(std::move(temporaryPath_), std::move(path_), std::move(name));
    temporaryPath_.clear();
    path_.clear();
}

int File::writeTemporary() {
    // On the disk before it takes the target's name: a file system that does not flush on rename
    // could otherwise show the target empty after a power cut.
    bool written = writeAll(descriptor_, bytes_.get(), size_);
    int code = errno;
    if (written) {
        code = syncFile(descriptor_);
        written = code == 0;
    }
    if (::close(descriptor_) != 0 && written) {
        written = false;
        code = errno;
    }
    descriptor_ = -1;
    release();
    return written ? 0 : (code ? code : EIO);
}

void File::abort() {
    open_ = false;
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    release();
    path_.clear();
}

void File::release() {
    spareBuffer().giveBack(std::move(bytes_), capacity_);
    bytes_.reset();
    size_ = capacity_ = position_ = 0;
}

void File::requireRecords(int64_t count, int64_t recordSize) const {
    if (count < 0) throw FileException(FileCause::invalidFile);
    if (recordSize > 0 && count > remaining() / recordSize)
        throw FileException(FileCause::endOfFile);
}

}  // namespace platform
