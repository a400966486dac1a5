#pragma once

class CroomFileSet;

// The character lists as parts of a room file set, in the order they are written and read:
// models ("mdl"), members ("mbr"), skeleton definitions ("ska"), then the animation bank ("anb").
// Each part's reset empties its list or the bank; members find their source models among the
// room's objects.
void addCharacterLists(CroomFileSet& set);
