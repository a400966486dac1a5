#pragma once

#include <memory>
#include <string_view>

#include "character/Member.h"
#include "character/OwnedList.h"

class CsceneObject;

using CmemberList = CownedList<Cmember>;

// Every member, oldest first.
extern CmemberList g_members;
// The number the member page puts into a new member's default name; loading a members file
// sets it to the number of members read.
extern int32_t g_memberCounter;

// Appends a member at the tail.
Cmember& appendMember(std::unique_ptr<Cmember> member);
// Unlinks and frees a listed member; false when it is not listed.
bool deleteMember(const Cmember* member);
// The first member of that name, or none.
Cmember* findMember(std::string_view name);

// Cmember::build on every member in list order.
void rebuildAllMembers();
// Frees every member; the counter is kept.
void freeAllMembers();
// The object is about to be freed: no member may keep it as its source model.
void membersOnObjectDeleted(const CsceneObject& object);

// The mesh editor's bookkeeping; each acts on the members whose source model is the model, in
// list order.
//
// Vertex v of the model's mesh has been deleted: it leaves every index list, and the indices
// above it move down by one. The saved index lists are not changed.
void membersOnVertexDeleted(const CsceneModel& model, int32_t v);
// Each saved index list becomes a copy of the index list.
void membersSaveUndo(const CsceneModel& model);
// Each index list is exchanged with its saved one and the member rebuilt.
void membersSwapUndo(const CsceneModel& model);
// The saved index lists are freed.
void membersDropUndo(const CsceneModel& model);
