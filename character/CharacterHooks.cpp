#include "character/CharacterHooks.h"

#include "character/AnimationBankFile.h"
#include "character/ListFile.h"
#include "character/MemberFile.h"
#include "character/MemberList.h"
#include "character/ModelFile.h"
#include "character/SkelDef.h"
#include "character/SkelDefFile.h"

void resetCharacterLists() {
    freeAllMembers();
    clearSkelDefs();
    freeAllMembers();
    clearModels();
}

bool saveCharacterList(CharacterList list, const std::string& fileName) {
    switch (list) {
        case CharacterList::models:
            return saveModels(fileName);
        case CharacterList::members:
            return saveMembers(fileName);
        case CharacterList::skeletonDefinitions:
            return saveSkelDefs(fileName);
        case CharacterList::animations:
            return saveAnims(fileName);
    }
    return false;
}

bool loadCharacterList(CharacterList list, const std::string& fileName,
                       const CobjectLookup& objects) {
    // A missing list loads as an empty one; only a refused file is a failure.
    ListFileRead result = ListFileRead::refused;
    switch (list) {
        case CharacterList::models:
            result = readModelFile(fileName);
            break;
        case CharacterList::members:
            result = readMemberFile(fileName, objects);
            break;
        case CharacterList::skeletonDefinitions:
            result = readSkelDefFile(fileName);
            break;
        case CharacterList::animations:
            result = readAnimationBankFile(fileName);
            break;
    }
    return result != ListFileRead::refused;
}

void CcharacterHooks::resetCharacters() {
    resetCharacterLists();
}

bool CcharacterHooks::saveCharacterList(CharacterList list, const std::string& fileName) {
    return ::saveCharacterList(list, fileName);
}

bool CcharacterHooks::loadCharacterList(CharacterList list, const std::string& fileName) {
    return ::loadCharacterList(list, fileName, objects_);
}

void CcharacterHooks::rebuildMembers() {
    rebuildAllMembers();
}

void CcharacterHooks::objectDeleted(const CsceneObject& object) {
    membersOnObjectDeleted(object);
}

void CcharacterHooks::memberVertexDeleted(const CsceneModel& model, int v) {
    membersOnVertexDeleted(model, v);
}

void CcharacterHooks::saveMemberUndo(const CsceneModel& model) {
    membersSaveUndo(model);
}

void CcharacterHooks::swapMemberUndo(const CsceneModel& model) {
    membersSwapUndo(model);
}

void CcharacterHooks::dropMemberUndo(const CsceneModel& model) {
    membersDropUndo(model);
}
