/*
 * Opens, reads, writes and closes C streams under resolved names. Null streams are accepted
 * throughout, so the result of a failed fileOpen can be passed on: transfers give 0 and closing
 * gives EOF.
 */
#include "foundation/RuntimeFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Paths.h"

std::FILE* fileOpen(std::string_view name, const char* mode) {
    const std::string path = platform::resolvePath(name);
    if (path.empty() || !mode) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (!stream) return nullptr;
    // Linux opens a folder for reading; the editor's platform does not.
    struct stat st;
    // Asks about the open stream, not the path, so the object tested is the one that was opened.
    if (::fstat(::fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        // Set after fclose, which may change errno itself.
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}

size_t fileRead(void* buffer, size_t size, size_t count, std::FILE* stream) {
    return stream ? std::fread(buffer, size, count, stream) : 0;
}

size_t fileWrite(const void* buffer, size_t size, size_t count, std::FILE* stream) {
    return stream ? std::fwrite(buffer, size, count, stream) : 0;
}

int fileClose(std::FILE* stream) {
    return stream ? std::fclose(stream) : EOF;
}

int findFileFallback(std::string_view /*pattern*/, std::string& /*path*/) {
    return 0;
}
