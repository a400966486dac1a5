#pragma once

#include <string>

#include "character/ListFile.h"

// The animation bank file: the file version and the number of animations, then one animation
// record each. No animation records are kept here: the file written announces none.
// False (with the editor's message) when it could not be written.
bool saveAnims(const std::string& path);
// Reads a bank file that holds no animations. One that announces animations is refused with the
// editor's reading message: their records are not read here. False when the file is missing
// or refused.
ListFileRead readAnimationBankFile(const std::string& path);
inline bool loadAnims(const std::string& path) {
    return readAnimationBankFile(path) == ListFileRead::read;
}
