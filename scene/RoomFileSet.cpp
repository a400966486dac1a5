/*
 * Runs reset, save, read and adopt over the registered parts in the order they were added, and
 * tracks by file name which files a read refused. A read gathers refusals in a side list that
 * adopt turns into the kept list, so a read that is not adopted leaves the open room's kept files
 * alone. A save checks the kept list before each part, and saved() then drops the entries the user
 * agreed to replace.
 */
#include "scene/RoomFileSet.h"

#include <algorithm>

#include "platform/Ui.h"

namespace {

std::string fileOf(std::string_view prefix, const CroomFilePart& part) {
    return std::string(prefix) + part.suffix();
}

}  // namespace

void CroomFileSet::add(CroomFilePart& part) {
    // Parts are compared by address and stored as plain pointers, so a part must outlive its use
    // here.
    if (std::find(parts_.begin(), parts_.end(), &part) == parts_.end()) parts_.push_back(&part);
}

void CroomFileSet::reset() {
    for (CroomFilePart* part : parts_) part->reset();
    kept_.clear();
}

bool CroomFileSet::replaceKept(KeptFile& kept, const CroomFilePart& part) {
    if (part.empty()) {
        // Nothing would be lost: the file is kept, and said so once.
        if (!kept.told)
            platform::showMessage(kept.name +
                                  " n'a pas \xE9t\xE9 enregistr\xE9 : il n'a pas pu \xEAtre lu au "
                                  "chargement de la room et reste tel qu'il \xE9tait.\n");
        // The flag lives in the kept entry, so the notice can appear again once adopt brings in
        // new entries.
        kept.told = true;
        return false;
    }
    const std::string question =
        kept.name +
        " n'a pas pu \xEAtre lu au chargement de la room et reste tel qu'il \xE9tait : la liste "
        "ouverte n'y est pas.\n\nRemplacer ce fichier par la liste ouverte ? Avec Non, la liste "
        "n'est pas enregistr\xE9"
        "e.";
    return platform::ui().messageBox(question, platform::kDefaultTitle, platform::Buttons::yesNo,
                                     platform::Icon::warning) == platform::Answer::yes;
}

bool CroomFileSet::save(std::string_view prefix, platform::PendingFiles& pending) {
    // A yes given in an earlier save that saved() never followed must not release a file this save
    // skips.
    for (KeptFile& kept : kept_) kept.replacing = false;
    for (CroomFilePart* part : parts_) {
        const std::string name = fileOf(prefix, *part);
        auto kept = std::find_if(kept_.begin(), kept_.end(),
                                 [&](const KeptFile& file) { return file.name == name; });
        if (kept != kept_.end()) {
            // A skipped part is no failure: the loop goes on and save can still return true.
            if (!replaceKept(*kept, *part)) continue;
            kept->replacing = true;
        }
        // Earlier parts are already in pending and their replacing flags stay set, so saved() must
        // not follow a failed save.
        if (!part->save(name, pending)) return false;
    }
    return true;
}

void CroomFileSet::saved() {
    std::erase_if(kept_, [](const KeptFile& file) { return file.replacing; });
}

void CroomFileSet::read(std::string_view prefix, const CobjectLookup& objects) {
    refusedByRead_.clear();
    for (CroomFilePart* part : parts_) {
        const std::string name = fileOf(prefix, *part);
        if (part->read(name, objects) == CroomFilePart::Read::refused)
            refusedByRead_.push_back({name});
    }
}

void CroomFileSet::adopt() {
    for (CroomFilePart* part : parts_) part->adopt();
    kept_ = std::move(refusedByRead_);
    // Move assignment leaves the source's content unspecified, hence the explicit clear.
    refusedByRead_.clear();
}
