/*
 * Creates, finds and deletes skeleton definitions by name; names are not checked for duplicates,
 * so a new definition hides an older namesake until it is deleted.
 */
#include "character/SkelDef.h"

#include <memory>

CskelDefList g_skelDefs;

CskelDef& createSkelDef(std::string_view name, std::string_view modelName, CskelDefList& list) {
    CskelDef& definition = list.pushFront(std::make_unique<CskelDef>());
    definition.name.set(name);
    definition.model.set(modelName);
    return definition;
}

void deleteSkelDef(std::string_view name) {
    g_skelDefs.remove(findSkelDef(name));
}

void clearSkelDefs() {
    g_skelDefs.clear();
}

CskelDef* findSkelDef(std::string_view name) {
    return g_skelDefs.findNamed(name);
}
