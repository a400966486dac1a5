#pragma once

#include <string_view>

#include "character/FixedName.h"
#include "character/Model.h"
#include "character/OwnedList.h"

// A skeleton definition: a model and, for each of its nodes, the member drawn for it.
struct CskelDef {
    CcharacterName name;
    CcharacterName model;
    // Entry i names the member drawn for node i of the model; empty = none.
    CcharacterName members[kMaxModelNodes];
};

using CskelDefList = CownedList<CskelDef>;

// Every skeleton definition, newest first; g_skelDefs.count() is the definition count.
extern CskelDefList g_skelDefs;

// A new definition of that name and model with no members, at the head of the list.
CskelDef& createSkelDef(std::string_view name, std::string_view modelName,
                        CskelDefList& list = g_skelDefs);
// Frees the first definition of that name; nothing when none has it.
void deleteSkelDef(std::string_view name);
void clearSkelDefs();
// The first definition of that name, or none.
CskelDef* findSkelDef(std::string_view name);
