#include "scene/RoomFileSet.h"

#include <algorithm>

#include "platform/Ui.h"

namespace {

std::string fileOf(std::string_view prefix, const CroomFilePart& part) {
    return std::string(prefix) + part.suffix();
}

}  // namespace

void CroomFileSet::add(CroomFilePart& part) {
    if (std::find(parts_.begin(), parts_.end(), &part) == parts_.end()) parts_.push_back(&part);
}

void CroomFileSet::reset() {
    for (CroomFilePart* part : parts_) part->reset();
    kept_.clear();
}

bool CroomFileSet::save(std::string_view prefix, platform::PendingFiles& pending) {
    for (CroomFilePart* part : parts_) {
        const std::string name = fileOf(prefix, *part);
        auto kept = std::find_if(kept_.begin(), kept_.end(),
                                 [&](const KeptFile& file) { return file.name == name; });
        if (kept != kept_.end()) {
            if (!kept->told)
                platform::showMessage(name +
                                      " was not saved: it could not be read when the room was "
                                      "loaded, and is kept as it was.\n");
            kept->told = true;
            continue;
        }
        if (!part->save(name, pending)) return false;
    }
    return true;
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
    refusedByRead_.clear();
}
