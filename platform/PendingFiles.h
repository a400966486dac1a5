#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileException.h"

namespace platform {

// Files written in full to their temporaries (File::closeInto) that wait to replace their
// targets together, so that a set of files saved as one is replaced whole or not at all. What
// is still waiting when the object goes (a later file of the set failed) is removed, and every
// target keeps its previous file.
class PendingFiles {
public:
    // Added to a temporary's name for the previous file while the commit runs; File leaves room
    // for it in the names of its temporaries.
    static constexpr std::string_view kKeptSuffix = ".old";

    PendingFiles() = default;
    ~PendingFiles() { discard(); }
    PendingFiles(const PendingFiles&) = delete;
    PendingFiles& operator=(const PendingFiles&) = delete;

    // A written temporary that is to replace target; name is what messages call the file.
    void add(std::string temporary, std::string target, std::string name);
    bool empty() const { return waiting_.empty(); }

    // Each waiting file replaces its target, in the order they were added. When one cannot,
    // the targets already replaced get their previous files back (or are removed again where
    // they had none), the rest are not touched, and false comes back with the file's name and
    // the cause in the arguments. Nothing waits afterwards either way.
    // Once all are replaced, their folders are put on the disk with their new names; a folder
    // that cannot be is a failed save too, though its targets then hold the new files.
    bool commit(std::string& failedName, FileException& error);
    // Removes every waiting temporary; the targets stay as they were.
    void discard();

private:
    struct Waiting {
        std::string temporary;
        std::string target;
        std::string name;
    };
    // Syncs the folders of the targets: the count of files, or the index of the first whose
    // folder failed, with its name and the cause in the arguments.
    size_t syncFolders(std::string& failedName, FileException& error) const;

    std::vector<Waiting> waiting_;
};

}  // namespace platform
