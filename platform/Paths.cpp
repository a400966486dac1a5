/*
 * Finds the path on this machine for a stored or user-given name, and splits paths into folder and
 * file. A name beginning with "/" goes through resolveSystemPath; other names get their
 * backslashes turned and their drive letter replaced by driveFolder, and are walked component by
 * component when they are not there as written. Both routes search with findIgnoringCase, which
 * reads the folder anew at each call, so results follow the disk. The application folder is the
 * one state shared between calls.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {

namespace {

// A static inside the function is built on first use, so code running during static initialisation
// can ask for it too.
std::string& applicationFolderStorage() {
    static std::string folder;
    return folder;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links: a symbolic link whose target is missing still counts as there,
    // and its name is kept as written.
    return ::lstat(path.c_str(), &st) == 0;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // Bytes from 0x80 up must be equal, so accented letters in UTF-8 match in their own case
        // only.
        if (ca < 0x80 && cb < 0x80) {
            if (std::tolower(ca) != std::tolower(cb)) return false;
        } else if (ca != cb) {
            return false;
        }
    }
    return true;
}

// The first entry of a folder, in byte order, that matches a name without regard to case.
std::optional<std::string> findIgnoringCase(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate(entry->d_name);
        if (!equalsIgnoringAsciiCase(candidate, name)) continue;
        // readdir gives entries in no fixed order, so the smallest match is kept: of "Room.dat"
        // and "ROOM.DAT" the second wins, as "O" comes before "o". It is copied because the next
        // readdir may overwrite the entry.
        if (!best || candidate < std::string_view(*best)) best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

std::string join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// A path of this system as it is, or, to be read and not there as written, the file of its folder
// that matches it without regard to case.
std::string resolveSystemPath(std::string_view name, Access access) {
    std::string path(name);
    // A file to be written keeps the case given, even when a name differing in case is already
    // there.
    if (access == Access::write || exists(path)) return path;
    const std::string folder = containingFolder(path);
    const std::string_view file = fileNamePart(path);
    if (file.empty() || file == "." || file == "..") return path;
    if (auto match = findIgnoringCase(folder, file)) return join(folder, *match);
    return path;
}

}  // namespace

const std::string& applicationFolder() {
    std::string& folder = applicationFolderStorage();
    // Empty means not set. The first call fixes the working folder of that moment, and a later
    // chdir does not change it.
    if (folder.empty()) {
        char buffer[4096];
        folder = ::getcwd(buffer, sizeof buffer) ? buffer : ".";
    }
    return folder;
}

void setApplicationFolder(std::string folder) {
    applicationFolderStorage() = std::move(folder);
}

std::string driveFolder(char letter) {
    char variable[] = "TARVEL_DRIVE_C";
    // sizeof counts the closing zero: 15 bytes here, so index 13 is the final letter.
    variable[sizeof variable - 2] =
        static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (const char* value = std::getenv(variable); value && *value) return value;
    return applicationFolder();
}

bool isSystemPath(std::string_view name) {
    return !name.empty() && name.front() == '/';
}

std::string givenPath(std::string_view name) {
    if (name.empty() || isSystemPath(name)) return std::string(name);
    char buffer[4096];
    const char* folder = ::getcwd(buffer, sizeof buffer);
    return join(folder ? folder : applicationFolder(), name);
}

// Access matters for system paths alone. A stored name is searched the same way for writing, so
// saving "data\x.dat" goes to an existing "DATA/X.DAT".
std::string resolvePath(std::string_view name, Access access) {
    if (isSystemPath(name)) return resolveSystemPath(name, access);
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';

    std::string base;
    std::string relative = path;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        base = driveFolder(path[0]);
        // For "c:\maurival.err" the search starts after the colon and stops at index 3, leaving
        // "maurival.err". "c:maurival.err" gives the same.
        size_t start = path.find_first_not_of('/', 2);
        relative = start == std::string::npos ? std::string() : path.substr(start);
        path = join(base, relative);
    } else if (!path.empty() && path.front() == '/') {
        base = "/";
        relative = path.substr(1);
    }
    if (path.empty() || exists(path)) return path;

    std::string_view rest = relative;
    // With only a folder "data" there, "DATA/Bank/new.dat" becomes "data", then "data/Bank", which
    // matches nothing, and the rest is added unsearched: "data/Bank/new.dat".
    std::string resolved = base;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (component.empty()) continue;
        std::string candidate = join(resolved, component);
        if (component == "." || component == ".." || exists(candidate)) {
            resolved = std::move(candidate);
            continue;
        }
        if (auto match = findIgnoringCase(resolved, component)) {
            resolved = join(resolved, *match);
            continue;
        }
        // Nothing matches: the rest is kept as given.
        resolved = std::move(candidate);
        if (!rest.empty()) resolved = join(resolved, rest);
        break;
    }
    return resolved;
}

// Unlike resolvePath this does not search for the name, so the case shown is the case given.
std::string displayPath(std::string_view name) {
    if (isSystemPath(name)) return std::string(name);
    std::string path(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        const size_t start = path.find_first_not_of('/', 2);
        return join(driveFolder(path[0]), start == std::string::npos ? "" : path.substr(start));
    }
    return path;
}

std::string containingFolder(std::string_view path) {
    const size_t cut = path.rfind('/');
    if (cut == std::string_view::npos) return ".";
    // A cut at 0 keeps the slash, so "/x" gives "/" and not an empty string.
    return std::string(cut == 0 ? path.substr(0, 1) : path.substr(0, cut));
}

// The view points into the caller's characters and must not outlive them. A path ending in a
// separator gives an empty view.
std::string_view fileNamePart(std::string_view path) {
    const size_t cut = isSystemPath(path) ? path.rfind('/') : path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace platform
