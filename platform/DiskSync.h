#pragma once

#include <string>

// Puts what was written to a file, or the names in a folder, on the disk, so that a save the
// editor reported done survives a power cut or a system crash that follows it.
namespace platform {

// fsync of an open descriptor: 0, or the errno of the failure.
int syncFile(int fd);
// fsync of a folder, once the files of a save have their names there: 0, or the errno. File
// systems that cannot sync a folder are taken as done.
int syncFolder(const std::string& folder);

// Tests make the disk fail: the function is called in place of fsync until reset with nullptr.
using SyncFunction = int (*)(int fd);
void setSyncFunctionForTests(SyncFunction sync);

}  // namespace platform
