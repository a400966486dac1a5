#pragma once

#include <string>
#include <vector>

#include "character/Anim.h"
#include "character/ListFile.h"

class CanimPageLink;

// The animation bank file: the file version, the number of named animations below g_animCount,
// then their records in bank order. False (with the editor's message) when it could not be
// written.
bool saveAnimBank(const std::string& path, platform::PendingFiles* pending = nullptr);
// The animations of a bank file, in file order.
using CanimBank = std::vector<Canim>;
// Reads a bank file aside; the bank holds what was read only when the whole file was, and is
// empty otherwise (a missing file, or one refused with the reading message).
ListFileRead readAnimBank(const std::string& path, CanimBank& bank);
// What was read becomes g_anims: slots 0, 1, 2... in turn, so that named animations move down to
// the first slots; the other slots are cleared and g_animCount is the number read.
void adoptAnimBank(CanimBank& bank);
// Both: a file that is missing or refused leaves the bank empty.
ListFileRead readAnimBankFile(const std::string& path);

// Imports an animation file into the bank for the Anim page: the chosen name with its extension
// made "ani" is read into the first free slot below g_animCount, or a new one. A name that
// another animation of the same skeleton has is bracketed until it is unique (a record without a
// name is named after its file). The slot, or -1 after the editor's messages (a full bank, a
// file that could not be read, no unique name that fits; its slot is given back). The page, when
// there is one, shows the imported row.
int importAnim(const std::string& chosen, CanimPageLink* page);
