#pragma once

#include <string>
#include <vector>

#include "platform/FileException.h"

namespace platform {

// Files written in full to their temporaries (File::closeInto) that wait to replace their
// targets together, so that a set of files saved as one is replaced whole or not at all. What
// is still waiting when the object goes (a later file of the set failed) is removed, and every
// target keeps its previous file.
class PendingFiles {
public:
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
    bool commit(std::string& failedName, FileException& error);
    // Removes every waiting temporary; the targets stay as they were.
    void discard();

private:
    struct Waiting {
        std::string temporary;
        std::string target;
        std::string name;
    };
    std::vector<Waiting> waiting_;
};

}  // namespace platform
