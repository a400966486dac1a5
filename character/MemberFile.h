#pragma once

#include <string>

#include "character/ListFile.h"
#include "character/MemberList.h"

class CobjectLookup;

// The members file: every member of g_members in list order (oldest first), each rebuilt from
// its source model first. False (with the editor's message) when it could not be written.
bool saveMembers(const std::string& path, platform::PendingFiles* pending = nullptr);
// Reads the file into a list of its own; each member's source model is looked up by name among
// the objects. The list is filled only from a file read whole and is empty otherwise.
ListFileRead readMemberList(const std::string& path, const CobjectLookup& objects,
                            CmemberList& list);
// Frees every member, then reads the file into g_members. The list and the member counter are
// set only from a file read whole. False when the file is missing or refused.
ListFileRead readMemberFile(const std::string& path, const CobjectLookup& objects);
inline bool loadMembers(const std::string& path, const CobjectLookup& objects) {
    return readMemberFile(path, objects) == ListFileRead::read;
}
