#include "platform/PendingFiles.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>

#include "platform/DiskSync.h"
#include "platform/Paths.h"

namespace platform {

namespace {

// What a target held before the commit replaced it.
enum class Before { nothing, kept, unknown };

}  // namespace

void PendingFiles::add(std::string temporary, std::string target, std::string name) {
    waiting_.push_back({std::move(temporary), std::move(target), std::move(name)});
}

bool PendingFiles::commit(std::string& failedName, FileException& error) {
    // Each previous file gets a second name, held until every rename is done, so that a rename
    // failing part-way can give the targets already replaced their files back. A folder that
    // takes no hard links keeps none: there a target replaced before the failure stays new.
    const size_t n = waiting_.size();
    std::vector<Before> before(n, Before::unknown);
    std::vector<std::string> kept(n);
    for (size_t i = 0; i < n; ++i) {
        kept[i] = waiting_[i].temporary + std::string(kKeptSuffix);
        if (::link(waiting_[i].target.c_str(), kept[i].c_str()) == 0)
            before[i] = Before::kept;
        else if (errno == ENOENT)
            before[i] = Before::nothing;
    }

    size_t failed = n;
    int code = 0;
    for (size_t i = 0; i < n; ++i) {
        if (::rename(waiting_[i].temporary.c_str(), waiting_[i].target.c_str()) != 0) {
            code = errno;
            failed = i;
            break;
        }
    }
    if (failed < n) {
        for (size_t i = 0; i < failed; ++i) {
            if (before[i] == Before::kept) {
                // Given back, the second name is gone; not given back, it keeps the old bytes.
                ::rename(kept[i].c_str(), waiting_[i].target.c_str());
                before[i] = Before::unknown;
            } else if (before[i] == Before::nothing) {
                ::unlink(waiting_[i].target.c_str());
            }
        }
        for (size_t i = failed; i < n; ++i) ::unlink(waiting_[i].temporary.c_str());
        failedName = waiting_[failed].name;
        error = FileException::fromErrno(code ? code : EIO);
    }
    for (size_t i = 0; i < n; ++i)
        if (before[i] == Before::kept) ::unlink(kept[i].c_str());
    if (failed == n) failed = syncFolders(failedName, error);
    waiting_.clear();
    return failed == n;
}

size_t PendingFiles::syncFolders(std::string& failedName, FileException& error) const {
    std::vector<std::string> synced;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        const std::string folder = containingFolder(waiting_[i].target);
        if (std::find(synced.begin(), synced.end(), folder) != synced.end()) continue;
        if (const int code = syncFolder(folder)) {
            failedName = waiting_[i].name;
            error = FileException::fromErrno(code);
            return i;
        }
        synced.push_back(folder);
    }
    return waiting_.size();
}

void PendingFiles::discard() {
    for (const Waiting& file : waiting_) ::unlink(file.temporary.c_str());
    waiting_.clear();
}

}  // namespace platform
