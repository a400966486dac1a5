#pragma once

#include <cstdint>
#include <string>

#include "foundation/EditorHooks.h"

class CobjectLookup;

// The character data as a room file set and a reset of the scene reach it.

// Empties the lists in the order the scene's reset does: members, skeleton definitions, members
// again, models.
void resetCharacterLists();
// Writes or reads one list of a room file set by its full file name. Reading a missing list is
// no failure (a room saved before it existed has none); a refused one is (its message shown).
// Members find their source models among the objects.
bool saveCharacterList(CharacterList list, const std::string& fileName);
bool loadCharacterList(CharacterList list, const std::string& fileName,
                       const CobjectLookup& objects);

// The editor's hooks into the character data, over a scene's objects. The round-trip tool
// installs them as they are; the editor's own hooks derive from them.
class CcharacterHooks : public CeditorHooks {
public:
    explicit CcharacterHooks(const CobjectLookup& objects) : objects_(objects) {}

    void resetCharacters() override;
    bool saveCharacterList(CharacterList list, const std::string& fileName) override;
    bool loadCharacterList(CharacterList list, const std::string& fileName) override;
    void rebuildMembers() override;
    void objectDeleted(const CsceneObject& object) override;
    void memberVertexDeleted(const CsceneModel& model, int v) override;
    void saveMemberUndo(const CsceneModel& model) override;
    void swapMemberUndo(const CsceneModel& model) override;
    void dropMemberUndo(const CsceneModel& model) override;

private:
    const CobjectLookup& objects_;
};
