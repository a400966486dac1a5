#pragma once

#include <string>

#include "character/ListFile.h"

// The animation bank file: the file version, the number of named animations below g_animCount,
// then their records in bank order. False (with the editor's message) when it could not be
// written.
bool saveAnimBank(const std::string& path);
// Clears the bank, then reads the file into slots 0, 1, 2...: named animations move down to the
// first slots. A file that is missing or refused leaves the bank empty.
ListFileRead readAnimBankFile(const std::string& path);

// Imports an animation file into the bank for the Anim page: the chosen name with its extension
// made "ani" is read into the first free slot below g_animCount, or a new one. The slot, or -1
// after the editor's messages (a full bank, a file that could not be read; its slot is given
// back).
int importAnim(const std::string& chosen);
