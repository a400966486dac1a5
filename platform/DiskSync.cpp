#include "platform/DiskSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<SyncFunction> g_syncOverride{nullptr};

int sync(int fd) {
    const SyncFunction override = g_syncOverride.load(std::memory_order_relaxed);
    const int result = override ? override(fd) : ::fsync(fd);
    return result == 0 ? 0 : (errno ? errno : EIO);
}

}  // namespace

int syncFile(int fd) {
    return sync(fd);
}

int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = sync(fd);
    ::close(fd);
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    if (code == EINVAL || code == ENOTSUP) code = 0;
    return code;
}

void setSyncFunctionForTests(SyncFunction sync) {
    g_syncOverride.store(sync, std::memory_order_relaxed);
}

}  // namespace platform
