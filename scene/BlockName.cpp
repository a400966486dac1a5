/*
 * Packs a cell's side flags and its 27 neighbourhood entries into a text name, one letter from 'A'
 * to 'H' for each set of flags, and reads them back, so that the name alone is enough to build the
 * block's geometry.
 */
#include "scene/BlockName.h"

#include "scene/BlockCell.h"

namespace {

char flagLetter(int32_t flags) {
    // Bits beyond the three sides are dropped; WALL with CEILING is 5 and gives 'F'.
    return static_cast<char>('A' + (flags & CblockCell::ALL_SIDES));
}

bool letterFlags(char letter, int32_t& flags) {
    if (letter < 'A' || letter > 'A' + CblockCell::ALL_SIDES) return false;
    flags = letter - 'A';
    return true;
}

}  // namespace

std::string makeBlockName(int32_t cellFlags, const CblockNeighbourhood& around,
                          std::string_view baseName) {
    if ((cellFlags & CblockCell::ALL_SIDES) == 0) return std::string(kEmptyBlockName);
    std::string name;
    name.reserve(kBlockNameLength + 1 + baseName.size());
    name += '!';
    name += flagLetter(cellFlags);
    for (int32_t flags : around.flags) name += flagLetter(flags);
    // A base name over the limit is left out whole with its '@', not cut short.
    if (!baseName.empty() && baseName.size() <= size_t(kMaxBlockBaseNameLength)) {
        name += '@';
        name += baseName;
    }
    return name;
}

bool parseBlockName(std::string_view name, int32_t& cellFlags, CblockNeighbourhood& around) {
    if (name.size() < size_t(kBlockNameLength) || name[0] != '!') return false;
    if (name.size() > size_t(kBlockNameLength) && name[kBlockNameLength] != '@') return false;
    int32_t own = 0;
    if (!letterFlags(name[1], own) || own == 0) return false;
    // Read into a local, so that a bad letter partway leaves both outputs untouched.
    CblockNeighbourhood read;
    for (int k = 0; k < 27; ++k)
        if (!letterFlags(name[2 + k], read.flags[k])) return false;
    cellFlags = own;
    around = read;
    return true;
}

std::string_view blockBaseName(std::string_view name) {
    // Splits at the first '@'; a later one stays in the base name.
    size_t at = name.find('@');
    return at == std::string_view::npos ? std::string_view() : name.substr(at + 1);
}
