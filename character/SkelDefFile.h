#pragma once

#include <string>

#include "character/ListFile.h"
#include "character/SkelDef.h"

// The skeleton-definition file: every definition of g_skelDefs in list order (newest first).
// False (with the editor's message) when the file could not be written.
bool saveSkelDefs(const std::string& path, platform::PendingFiles* pending = nullptr);
// Reads the file into the list (g_skelDefs unless another is given). A missing file leaves the
// list as it was; otherwise the list is emptied and, when the whole file is sound, filled in the
// order it was saved. loadSkelDefs is false when the file is missing or refused.
ListFileRead readSkelDefFile(const std::string& path, CskelDefList& list = g_skelDefs);
inline bool loadSkelDefs(const std::string& path) {
    return readSkelDefFile(path) == ListFileRead::read;
}
