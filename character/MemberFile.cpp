#include "character/MemberFile.h"

#include <memory>

#include "character/ListFile.h"
#include "character/MemberList.h"

namespace {

// The least a member record holds: version 1 with no vertices and no faces.
constexpr int64_t kMemberRecordMinimum = 2 + 48 + 48 + 12 + 12 * kMemberSlotCount + 4 + 4;

}  // namespace

bool saveMembers(const std::string& path, platform::PendingFiles* pending) {
    return writeList(
        path, g_members, [](platform::File& file, Cmember& member) { member.write(file); },
        pending);
}

ListFileRead readMemberList(const std::string& path, const CobjectLookup& objects,
                            CmemberList& list) {
    CmemberList read;
    const ListFileRead result = readListFile(path, [&](platform::File& file) {
        const int32_t count = file.readI32();
        file.requireRecords(count, kMemberRecordMinimum);
        for (int32_t i = 0; i < count; ++i) {
            // A member whose source is missing is kept with what the file holds.
            read.pushBack(std::make_unique<Cmember>()).read(file, objects);
        }
    });
    list = result == ListFileRead::read ? std::move(read) : CmemberList();
    return result;
}

ListFileRead readMemberFile(const std::string& path, const CobjectLookup& objects) {
    freeAllMembers();
    const ListFileRead result = readMemberList(path, objects, g_members);
    g_memberCounter = g_members.count();
    return result;
}
