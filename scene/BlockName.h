#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Auto-tiled blocks are named after the flags of their cell and its 26 neighbours, so that every
// cell with the same neighbourhood (and the same base model) shares one model:
//   "!", the letter 'A' + the cell's flags, 27 letters 'A' + flags for the 3 x 3 x 3 cells around
//   it (Y from +1 down to -1, then Z from -1 to +1, then X from -1 to +1; 'A' outside the grid),
//   then "@" and the base model's name when the block has one.
// A cell without flags is "!NULL".

inline constexpr std::string_view kEmptyBlockName = "!NULL";
inline constexpr int kBlockNameLength = 29;
// A base name must leave room for the block name and "@" in the 47 characters of an object name.
inline constexpr int kMaxBlockBaseNameLength = 47 - kBlockNameLength - 1;

// The flags of a cell's 3 x 3 x 3 neighbourhood, the cell itself at the middle.
struct CblockNeighbourhood {
    int32_t flags[27] = {};

    static constexpr int slot(int dx, int dy, int dz) {
        return 9 * (1 - dy) + 3 * (dz + 1) + dx + 1;
    }
    int32_t at(int dx, int dy, int dz) const { return flags[slot(dx, dy, dz)]; }
    int32_t& at(int dx, int dy, int dz) { return flags[slot(dx, dy, dz)]; }
};

// The block name of a cell with these flags. A base name longer than kMaxBlockBaseNameLength is
// left out: callers refuse such bases before they reach a block.
std::string makeBlockName(int32_t cellFlags, const CblockNeighbourhood& around,
                          std::string_view baseName = {});

// Reads a block name back: false unless it is "!", 28 letters 'A'..'H' and then nothing or "@".
// "!NULL" does not parse: it names no flags.
bool parseBlockName(std::string_view name, int32_t& cellFlags, CblockNeighbourhood& around);

// The text after the first "@", empty when there is none.
std::string_view blockBaseName(std::string_view name);

// Whether a model name marks an auto-tiled block.
inline bool isBlockName(std::string_view name) {
    return !name.empty() && name[0] == '!';
}
