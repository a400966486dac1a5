#pragma once

#include <string>

#include "character/ListFile.h"
#include "character/Model.h"

// The model file: every model of g_models in list order (newest first).
// False (with the editor's message) when the file could not be written.
bool saveModels(const std::string& path, platform::PendingFiles* pending = nullptr);
// Reads the file into the list (g_models unless another is given). A missing file leaves the
// list as it was; otherwise the list is emptied and, when the whole file is sound, filled in the
// order it was saved. loadModels is false when the file is missing or refused.
ListFileRead readModelFile(const std::string& path, CmodelList& list = g_models);
inline bool loadModels(const std::string& path) {
    return readModelFile(path) == ListFileRead::read;
}
